// The host's pixel thread pool: started once per host and shared by every
// iteration, fill, blur and transform of every render thread. A thread that
// submits a job works on it too, as thread 0, and the pool's workers join in;
// jobs from several render threads run side by side, the workers taking
// chunks of the oldest first.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "pf_basic.h"

namespace minihost {

// Whether the calling thread is one of a pool's workers, or runs its part of a
// job it submitted.
bool InsidePoolJob();

class ThreadPool {
 public:
  // Wraps each worker's whole life, e.g. to make a host current on it.
  using WorkerRunner = std::function<void(const std::function<void()>& work)>;

  // `threads` counts the calling thread; threads - 1 workers are started.
  explicit ThreadPool(int threads, WorkerRunner runner = {});
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int size() const { return int(workers_.size()) + 1; }

  // Calls fn(thread_index, i) once for every i in [0, count), spread over the
  // pool; thread_index is below size(), and no two threads working on one
  // job share one (per-thread scratch can be indexed by it). Stops at the
  // first non-zero result (an exception counts as
  // PF_Err_INTERNAL_STRUCT_DAMAGED) and returns it. A call made from inside a
  // job (a callback) runs on the calling thread alone.
  template <typename Fn>
  PF_Err ParallelFor(long count, Fn&& fn) {
    using F = std::remove_reference_t<Fn>; // a callable passed as an lvalue too
    auto call = [](void* context, int thread, long i) -> PF_Err { return (*static_cast<F*>(context))(thread, i); };
    return Run(count, count, &fn, call);
  }

  // ParallelFor for pixel work of `pixels` pixels in all, in chunks of at
  // least kChunkPixels: a hand-over costs a wake-up and a cache of cold
  // lines, which a smaller chunk does not repay. A job of fewer pixels runs on
  // the calling thread alone (a module's small worlds, one per unit).
  static constexpr long long kChunkPixels = 32768;
  template <typename Fn>
  PF_Err ParallelForPixels(long count, long long pixels, Fn&& fn) {
    using F = std::remove_reference_t<Fn>;
    auto call = [](void* context, int thread, long i) -> PF_Err { return (*static_cast<F*>(context))(thread, i); };
    const long long chunks = count > 0 ? pixels / kChunkPixels : 0;
    return Run(count, chunks < 2 ? 1 : long(std::min<long long>(chunks, count)), &fn, call);
  }

  // fn(0, i) for every i in [0, count) on the calling thread, stopping at the
  // first non-zero result.
  template <typename Fn>
  PF_Err Serially(long count, Fn&& fn) {
    using F = std::remove_reference_t<Fn>; // a callable passed as an lvalue too
    auto call = [](void* context, int thread, long i) -> PF_Err { return (*static_cast<F*>(context))(thread, i); };
    return RunSerially(count, &fn, call);
  }

  // Workers plus the caller: a sensible pool size for this machine.
  static int DefaultSize();

 private:
  using ItemCall = PF_Err (*)(void* context, int thread, long i);
  struct Job {
    long count = 0;
    long chunk_size = 1;
    long chunks = 0;
    // Guarded by the pool's mutex: the next chunk to hand out, the chunks
    // not yet finished, and the worker thread indices handed out so far.
    long next_chunk = 0;
    long unfinished = 0;
    int helpers = 0;
    std::condition_variable finished;
    std::atomic<PF_Err> error{PF_Err_NONE};
    void* context = nullptr;
    ItemCall call = nullptr;
  };

  // Runs fn over [0, count) in at most `most_chunks` chunks.
  PF_Err Run(long count, long most_chunks, void* context, ItemCall call);
  static PF_Err RunSerially(long count, void* context, ItemCall call);
  static void RunChunk(Job& job, int thread, long chunk);
  // Takes the next chunk of `job` (under the lock); false when none is left.
  static bool TakeChunk(Job& job, long& chunk);
  void WorkerLoop();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> open_jobs_; // jobs with chunks not yet handed out, oldest first
  bool stopping_ = false;
};

} // namespace minihost
