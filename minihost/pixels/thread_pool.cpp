#include "minihost/pixels/thread_pool.h"

#include <algorithm>

namespace minihost {
namespace {

// Set on the pool's own threads and while a thread submits a job, so a
// nested call runs inline instead of waiting for itself.
thread_local bool inside_pool_job = false;

constexpr long kChunksPerThread = 8;

PF_Err CallItem(PF_Err (*call)(void*, int, long), void* context, int thread, long i) {
  try {
    return call(context, thread, i);
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}

} // namespace

bool InsidePoolJob() { return inside_pool_job; }

int ThreadPool::DefaultSize() {
  const unsigned cores = std::thread::hardware_concurrency();
  // At least two, so the threaded paths are exercised even on one core.
  return int(std::clamp(cores, 2u, 16u));
}

ThreadPool::ThreadPool(int threads, WorkerRunner runner) {
  const int workers = std::max(threads, 1) - 1;
  workers_.reserve(std::size_t(workers));
  for (int t = 1; t <= workers; ++t) {
    workers_.emplace_back([this, runner] {
      inside_pool_job = true;
      if (runner) {
        runner([this] { WorkerLoop(); });
      } else {
        WorkerLoop();
      }
    });
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

bool ThreadPool::TakeChunk(Job& job, long& chunk) {
  if (job.next_chunk >= job.chunks) return false;
  chunk = job.next_chunk++;
  return true;
}

// A worker joins the oldest open job under a thread index of its own for that
// job, and takes its chunks one by one until none is left to hand out.
void ThreadPool::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !open_jobs_.empty(); });
    if (stopping_) return;
    Job& job = *open_jobs_.front();
    const int thread = ++job.helpers;
    long chunk = 0;
    while (TakeChunk(job, chunk)) {
      if (job.next_chunk == job.chunks) std::erase(open_jobs_, &job);
      lock.unlock();
      RunChunk(job, thread, chunk);
      lock.lock();
      if (--job.unfinished == 0) job.finished.notify_one();
    }
  }
}

PF_Err ThreadPool::RunSerially(long count, void* context, ItemCall call) {
  for (long i = 0; i < count; ++i) {
    if (const PF_Err err = CallItem(call, context, 0, i); err != PF_Err_NONE) return err;
  }
  return PF_Err_NONE;
}

void ThreadPool::RunChunk(Job& job, int thread, long chunk) {
  const long begin = chunk * job.chunk_size;
  const long end = std::min(job.count, begin + job.chunk_size);
  for (long i = begin; i < end; ++i) {
    if (job.error.load(std::memory_order_relaxed) != PF_Err_NONE) return;
    if (const PF_Err err = CallItem(job.call, job.context, thread, i); err != PF_Err_NONE) {
      PF_Err none = PF_Err_NONE;
      job.error.compare_exchange_strong(none, err);
      return;
    }
  }
}

// The submitting thread works on its own job only, as thread 0, and then
// waits for the chunks the workers took. Workers are woken one per chunk
// beyond the submitter's first, never more than there are.
PF_Err ThreadPool::Run(long count, long most_chunks, void* context, ItemCall call) {
  if (count <= 0) return PF_Err_NONE;
  const long chunks_wanted = std::min({count, most_chunks, long(size()) * kChunksPerThread});
  if (workers_.empty() || chunks_wanted <= 1 || inside_pool_job) return RunSerially(count, context, call);

  Job job;
  job.count = count;
  job.chunk_size = (count + chunks_wanted - 1) / chunks_wanted;
  job.chunks = (count + job.chunk_size - 1) / job.chunk_size;
  job.unfinished = job.chunks;
  job.context = context;
  job.call = call;
  {
    std::lock_guard lock(mutex_);
    open_jobs_.push_back(&job);
  }
  const long wake = std::min(job.chunks - 1, long(workers_.size()));
  for (long i = 0; i < wake; ++i) wake_.notify_one();

  inside_pool_job = true;
  std::unique_lock lock(mutex_);
  long chunk = 0;
  while (TakeChunk(job, chunk)) {
    if (job.next_chunk == job.chunks) std::erase(open_jobs_, &job);
    lock.unlock();
    RunChunk(job, 0, chunk);
    lock.lock();
    --job.unfinished;
  }
  job.finished.wait(lock, [&] { return job.unfinished == 0; });
  inside_pool_job = false;
  return job.error.load();
}

} // namespace minihost
