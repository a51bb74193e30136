// The host's pixel pool under several render threads: every index runs once,
// a job's thread indices belong to one thread each (per-thread scratch is
// indexed by them), errors stop a job, and small or nested jobs stay on the
// calling thread.
#include "minihost/pixels/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// What one job saw: how often each index ran, and which thread ran under
// each thread index.
struct JobRecord {
  // One counter per index. std::atomic cannot be moved, so the vector is sized once in the
  // constructor and never grows.
  std::vector<std::atomic<int>> runs;
  std::mutex mutex;
  // The first OS thread seen under each thread index, guarded by mutex.
  std::map<int, std::thread::id> thread_of_index;
  // Written under mutex, and read only after every submitter has been joined.
  bool shared_index = false;

  explicit JobRecord(long count) : runs(size_t(count)) {}
  // Counts the run without the lock, then records which thread first used this thread index. A
  // different thread later working under the same index sets shared_index.
  PF_Err Note(int thread, long i) {
    ++runs[size_t(i)];
    std::lock_guard lock(mutex);
    const auto [it, added] = thread_of_index.emplace(thread, std::this_thread::get_id());
    if (!added && it->second != std::this_thread::get_id()) shared_index = true;
    return PF_Err_NONE;
  }
};

// Three workers serve four threads, each submitting 40 jobs of 997 indices. The latch releases all
// the submitters together, so their jobs overlap in the pool.
TEST(ThreadPoolTest, JobsFromSeveralThreadsAtOnceRunEveryIndexOnceUnderIndicesOfTheirOwn) {
  minihost::ThreadPool pool(3);
  constexpr int kSubmitters = 4;
  constexpr int kJobsEach = 40;
  constexpr long kCount = 997;
  std::latch start(kSubmitters);
  std::vector<std::thread> submitters;
  std::vector<std::vector<PF_Err>> results(kSubmitters);
  std::vector<std::vector<std::unique_ptr<JobRecord>>> records(kSubmitters);
  for (int s = 0; s < kSubmitters; ++s) {
    submitters.emplace_back([&, s] {
      start.arrive_and_wait();
      for (int j = 0; j < kJobsEach; ++j) {
        auto record = std::make_unique<JobRecord>(kCount);
        // The callback holds record by reference. It is moved into records only after ParallelFor
        // has returned.
        results[size_t(s)].push_back(pool.ParallelFor(kCount, [&](int thread, long i) {
          EXPECT_GE(thread, 0);
          EXPECT_LT(thread, pool.size());
          return record->Note(thread, i);
        }));
        records[size_t(s)].push_back(std::move(record));
      }
    });
  }
  // Every submitter is joined before any record is read.
  for (std::thread& t : submitters) t.join();

  for (int s = 0; s < kSubmitters; ++s) {
    for (int j = 0; j < kJobsEach; ++j) {
      EXPECT_EQ(results[size_t(s)][size_t(j)], PF_Err_NONE);
      const JobRecord& record = *records[size_t(s)][size_t(j)];
      // ASSERT ends the test at the first miscounted index instead of reporting each of the 997.
      for (long i = 0; i < kCount; ++i) ASSERT_EQ(record.runs[size_t(i)].load(), 1) << "index " << i;
      EXPECT_FALSE(record.shared_index) << "two threads worked on one job under one thread index";
    }
  }
}

// Index 10 fails in both cases. A returned code comes back as the job's result, and an exception
// becomes PF_Err_INTERNAL_STRUCT_DAMAGED.
TEST(ThreadPoolTest, TheFirstFailureEndsTheJob) {
  minihost::ThreadPool pool(2);
  struct Case {
    const char* name;
    bool throws;
    PF_Err expected;
  };
  for (const Case& c : {Case{"an error code", false, PF_Err_OUT_OF_MEMORY},
                        Case{"an exception", true, PF_Err_INTERNAL_STRUCT_DAMAGED}}) {
    std::atomic<long> ran{0};
    const PF_Err err = pool.ParallelFor(100000, [&](int, long i) -> PF_Err {
      ++ran;
      if (i != 10) return PF_Err_NONE;
      if (c.throws) throw std::runtime_error("broken");
      return PF_Err_OUT_OF_MEMORY;
    });
    EXPECT_EQ(err, c.expected) << c.name;
    // Fewer than all 100000 runs shows that the job stopped early, even if some indices past 10
    // still ran.
    EXPECT_LT(ran.load(), 100000) << c.name << ": the job went on after its failure";
    // The pool still works after a failed job.
    std::atomic<long> after{0};
    // The comma operator returns PF_Err_NONE after counting the run.
    EXPECT_EQ(pool.ParallelFor(1000, [&](int, long) { return ++after, PF_Err_NONE; }), PF_Err_NONE);
    EXPECT_EQ(after.load(), 1000);
  }
}

// 64 items worth only one chunk of pixels run on the caller under thread index 0. So does a
// ParallelFor started inside a callback: 64 outer indices each run 50 inner ones, 3200 in all.
TEST(ThreadPoolTest, SmallAndNestedJobsRunOnTheCallingThread) {
  minihost::ThreadPool pool(4);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  // Too few pixels to pay for a hand-over.
  ASSERT_EQ(pool.ParallelForPixels(64, minihost::ThreadPool::kChunkPixels,
                                   [&](int thread, long) -> PF_Err {
                                     if (std::this_thread::get_id() != caller || thread != 0) ++elsewhere;
                                     return PF_Err_NONE;
                                   }),
            PF_Err_NONE);
  EXPECT_EQ(elsewhere.load(), 0);

  // A callback's own job runs where the callback runs, and finishes.
  std::atomic<long> inner_runs{0};
  std::atomic<int> inner_elsewhere{0};
  ASSERT_EQ(pool.ParallelFor(64,
                             [&](int, long) -> PF_Err {
                               const std::thread::id outer = std::this_thread::get_id();
                               return pool.ParallelFor(50, [&](int thread, long) -> PF_Err {
                                 ++inner_runs;
                                 if (std::this_thread::get_id() != outer || thread != 0) ++inner_elsewhere;
                                 return PF_Err_NONE;
                               });
                             }),
            PF_Err_NONE);
  EXPECT_EQ(inner_runs.load(), 64 * 50);
  EXPECT_EQ(inner_elsewhere.load(), 0);
}

// 64 rows of one chunk each are enough to share with a worker. The first index to run holds its
// thread for up to 20 s until another thread runs an index. If that index ran on a worker, the
// flag is already set and it does not wait.
TEST(ThreadPoolTest, LargePixelJobsAreSharedWithTheWorkers) {
  minihost::ThreadPool pool(2);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> worker_took_part{false};
  // The first index waits a while for the worker to come: the job's other
  // chunks are open to it meanwhile.
  std::atomic<bool> first{true};
  constexpr long kRows = 64;
  ASSERT_EQ(pool.ParallelForPixels(kRows, kRows * minihost::ThreadPool::kChunkPixels,
                                   [&](int, long) -> PF_Err {
                                     if (std::this_thread::get_id() != caller) worker_took_part = true;
                                     if (first.exchange(false)) {
                                       const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                       while (!worker_took_part && std::chrono::steady_clock::now() < give_up)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     }
                                     return PF_Err_NONE;
                                   }),
            PF_Err_NONE);
  EXPECT_TRUE(worker_took_part.load());
}

} // namespace
