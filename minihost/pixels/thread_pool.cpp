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
    workers_.emplace_back([this, t, runner] {
      inside_pool_job = true;
      if (runner) {
        runner([this, t] { WorkerLoop(t); });
      } else {
        WorkerLoop(t);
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

void ThreadPool::WorkerLoop(int thread) {
  unsigned long seen = 0;
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      job = job_;
    }
    RunChunks(*job, thread);
    {
      std::lock_guard lock(mutex_);
      if (--busy_workers_ == 0) done_.notify_one();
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

// Every thread starts with the chunk of its own index, so each one takes
// part whenever there are enough chunks, then the threads share the rest.
void ThreadPool::RunChunks(Job& job, int thread) {
  if (thread < job.chunks) RunChunk(job, thread, thread);
  for (long chunk = job.next_chunk.fetch_add(1); chunk < job.chunks; chunk = job.next_chunk.fetch_add(1)) {
    RunChunk(job, thread, chunk);
  }
}

PF_Err ThreadPool::Run(long count, void* context, ItemCall call) {
  if (count <= 0) return PF_Err_NONE;
  if (workers_.empty() || count == 1 || inside_pool_job) return RunSerially(count, context, call);
  std::unique_lock submit(submit_mutex_, std::try_to_lock);
  if (!submit.owns_lock()) return RunSerially(count, context, call);

  Job job;
  job.count = count;
  job.chunks = std::min(count, long(size()) * kChunksPerThread);
  job.chunk_size = (count + job.chunks - 1) / job.chunks;
  job.chunks = (count + job.chunk_size - 1) / job.chunk_size;
  job.next_chunk = std::min(job.chunks, long(size()));
  job.context = context;
  job.call = call;
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    busy_workers_ = int(workers_.size());
    ++generation_;
  }
  wake_.notify_all();

  inside_pool_job = true;
  RunChunks(job, 0);
  inside_pool_job = false;

  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return busy_workers_ == 0; });
  job_ = nullptr;
  return job.error.load();
}

} // namespace minihost
