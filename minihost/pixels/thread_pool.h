// The host's small thread pool: started once per host and reused by every
// iteration, fill, blur and transform. The calling thread takes part as
// thread 0, so `size()` threads work on one job.
#pragma once

#include <atomic>
#include <condition_variable>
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
  // pool; thread_index is below size(). Stops at the first non-zero result
  // (an exception counts as PF_Err_INTERNAL_STRUCT_DAMAGED) and returns it.
  // A call made while the pool is busy (from a callback, or from a second
  // thread) runs on the calling thread alone.
  template <typename Fn>
  PF_Err ParallelFor(long count, Fn&& fn) {
    using F = std::remove_reference_t<Fn>; // a callable passed as an lvalue too
    auto call = [](void* context, int thread, long i) -> PF_Err { return (*static_cast<F*>(context))(thread, i); };
    return Run(count, &fn, call);
  }

  // ParallelFor for pixel work of `pixels` pixels in all: a job smaller than
  // kSerialPixels runs on the calling thread alone, since waking the workers
  // costs more than they would save (a module's small worlds, one per unit).
  static constexpr long long kSerialPixels = 16384;
  template <typename Fn>
  PF_Err ParallelForPixels(long count, long long pixels, Fn&& fn) {
    if (pixels < kSerialPixels) return Serially(count, std::forward<Fn>(fn));
    return ParallelFor(count, std::forward<Fn>(fn));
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
    std::atomic<long> next_chunk{0};
    std::atomic<PF_Err> error{PF_Err_NONE};
    void* context = nullptr;
    ItemCall call = nullptr;
  };

  PF_Err Run(long count, void* context, ItemCall call);
  static PF_Err RunSerially(long count, void* context, ItemCall call);
  static void RunChunks(Job& job, int thread);
  static void RunChunk(Job& job, int thread, long chunk);
  void WorkerLoop(int thread);

  std::vector<std::thread> workers_;
  std::mutex submit_mutex_; // one job at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Job* job_ = nullptr;
  unsigned long generation_ = 0;
  int busy_workers_ = 0;
  bool stopping_ = false;
};

} // namespace minihost
