// The host's iteration: every pixel or index once, spread over its threads,
// ending at the first error.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "minihost/pixels/iteration.h"
#include "pixel_test_support.h"

namespace {

using pixel_test::At;
using pixel_test::PixelHostTest;
using pixel_test::TestWorld;

// Records what the pixel callback saw.
struct PixelVisits {
  // The host that every callback, on whatever thread, must find as current.
  minihost::Host* host = nullptr;
  // Guards threads and goes with joined, which lets a thread's first call wait for a second
  // thread.
  std::mutex mutex;
  std::condition_variable joined;
  std::set<std::thread::id> threads;
  std::atomic<long> calls{0};
  // Counts calls whose input pixel did not carry its own coordinates, showing a wrong pixel was
  // handed in.
  std::atomic<long> wrong_input{0};
  std::atomic<long> without_host{0};
};

// The source holds (255, x, y, 7) in every pixel, coordinates taken mod 256.
void FillWithCoordinates(TestWorld& world) {
  for (A_long y = 0; y < world.world().height; ++y) {
    for (A_long x = 0; x < world.world().width; ++x) world.at(x, y) = pixel_test::Argb(255, x & 255, y & 255, 7);
  }
}

// Counts the call, checks the input and the current host, and notes the thread; then it adds one
// to the output alpha and copies the blue across.
PF_Err CountVisit(void* refcon, A_long x, A_long y, PF_Pixel8* in, PF_Pixel8* out) {
  auto* visits = static_cast<PixelVisits*>(refcon);
  ++visits->calls;
  if (in->red != (x & 255) || in->green != (y & 255)) ++visits->wrong_input;
  if (minihost::CurrentHostOrNull() != visits->host) ++visits->without_host;
  {
    // The first thread waits (a while at most) for a second one, so that an
    // optimised build's first thread cannot take every row before the pool's
    // others wake: a pool of one thread still shows as one.
    std::unique_lock lock(visits->mutex);
    // Only each thread's first call waits: insert reports a new element just once for each thread
    // id.
    if (visits->threads.insert(std::this_thread::get_id()).second) {
      visits->joined.notify_all();
      // The predicate returns at once when a second thread is already there, and the wait gives up
      // after two seconds.
      visits->joined.wait_for(lock, std::chrono::seconds(2), [&] { return visits->threads.size() >= 2; });
    }
  }
  // The byte wraps, so an alpha of 255 becomes 0, which the area test reads as a visit.
  out->alpha = A_u_char(out->alpha + 1);
  out->blue = in->blue;
  return PF_Err_NONE;
}

TEST_F(PixelHostTest, IterateVisitsEveryPixelOnceOverSeveralThreads) {
  TestWorld src(Worlds(), 640, 360);
  TestWorld dst(Worlds(), 640, 360);
  FillWithCoordinates(src);
  PixelVisits visits;
  visits.host = &host;

  ASSERT_EQ(Iterate8().iterate(&host.in_data(), 0, 360, &src.world(), nullptr, &visits, &CountVisit, &dst.world()),
            PF_Err_NONE);

  // Every pixel is visited, and each exactly once.
  EXPECT_EQ(visits.calls, 640 * 360);
  EXPECT_EQ(visits.wrong_input, 0);
  EXPECT_EQ(visits.without_host, 0) << "callbacks on pool threads see the host as current";
  // Needs a pool of at least two threads; a pool of one only waits out the two seconds on its
  // first call and then fails here.
  EXPECT_GE(visits.threads.size(), 2u);
  long wrong = 0;
  for (A_long y = 0; y < 360; ++y) {
    // The destination starts at zero, so one visit leaves alpha 1 and two would leave 2.
    for (A_long x = 0; x < 640; ++x) wrong += dst.at(x, y).alpha != 1 || dst.at(x, y).blue != 7;
  }
  EXPECT_EQ(wrong, 0);
}

// The area is clipped to the world: negative edges move to 0, edges past the far side move to the
// width or height, and an area wholly outside is not visited.
TEST_F(PixelHostTest, IterateCoversOnlyTheAreaInsideTheWorlds) {
  struct Case {
    PF_Rect area;
    PF_Rect expected;
  };
  const Case cases[] = {
      {{3, 2, 10, 6}, {3, 2, 10, 6}},
      {{-5, -5, 4, 3}, {0, 0, 4, 3}},
      {{15, 8, 40, 40}, {15, 8, 20, 12}},
      {{25, 0, 30, 5}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TestWorld world(Worlds(), 20, 12);
    FillWithCoordinates(world);
    PixelVisits visits;
    visits.host = &host;
    // Source and destination are the same world, so the iteration runs in place.
    ASSERT_EQ(Iterate8().iterate(&host.in_data(), 0, 1, &world.world(), &c.area, &visits, &CountVisit, &world.world()),
              PF_Err_NONE);
    long outside = 0, inside = 0;
    for (A_long y = 0; y < 12; ++y) {
      for (A_long x = 0; x < 20; ++x) {
        const bool in_area =
            x >= c.expected.left && x < c.expected.right && y >= c.expected.top && y < c.expected.bottom;
        const bool visited = world.at(x, y).alpha == 0; // the callback took 255 round to 0
        (in_area ? inside : outside) += visited ? 1 : 0;
      }
    }
    // The area count is zero for the empty expected rectangle.
    const long area = long(c.expected.right - c.expected.left) * (c.expected.bottom - c.expected.top);
    EXPECT_EQ(inside, area) << c.area.left << "," << c.area.top;
    EXPECT_EQ(outside, 0) << c.area.left << "," << c.area.top;
    EXPECT_EQ(visits.calls, area);
    EXPECT_EQ(visits.wrong_input, 0) << "in place: the callback reads the pixel it writes";
  }
}

// Fails only at the origin, but counts every call, so the test can see how far the walk went.
PF_Err FailAtOrigin(void* refcon, A_long x, A_long y, PF_Pixel8*, PF_Pixel8*) {
  ++*static_cast<std::atomic<long>*>(refcon);
  return x == 0 && y == 0 ? PF_Err_OUT_OF_MEMORY : PF_Err_NONE;
}

// Throws a plain int; the iterate test expects the host to catch it and report
// PF_Err_INTERNAL_STRUCT_DAMAGED.
PF_Err Throw(void*, A_long, A_long, PF_Pixel8*, PF_Pixel8*) { throw 42; }

TEST_F(PixelHostTest, IterateStopsAtTheFirstCallbackErrorAndRejectsBadArguments) {
  TestWorld world(Worlds(), 300, 300);
  std::atomic<long> calls{0};
  EXPECT_EQ(Iterate8().iterate(&host.in_data(), 0, 1, &world.world(), nullptr, &calls, &FailAtOrigin, &world.world()),
            PF_Err_OUT_OF_MEMORY);
  // The walk must stop before visiting every pixel, though not at once after the failing one.
  EXPECT_LT(calls, 300 * 300);
  EXPECT_EQ(Iterate8().iterate(&host.in_data(), 0, 1, &world.world(), nullptr, nullptr, &Throw, &world.world()),
            PF_Err_INTERNAL_STRUCT_DAMAGED);

  // A null callback, a null source and a float world given to the 8-bit iteration are each
  // refused.
  EXPECT_EQ(Iterate8().iterate(&host.in_data(), 0, 1, &world.world(), nullptr, &calls, nullptr, &world.world()),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(Iterate8().iterate(&host.in_data(), 0, 1, nullptr, nullptr, &calls, &FailAtOrigin, &world.world()),
            PF_Err_BAD_CALLBACK_PARAM);
  PF_EffectWorld float_world{};
  ASSERT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), 4, 4, true, PF_PixelFormat_ARGB128, &float_world), PF_Err_NONE);
  EXPECT_EQ(Iterate8().iterate(&host.in_data(), 0, 1, &float_world, nullptr, &calls, &FailAtOrigin, &float_world),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &float_world), PF_Err_NONE);

  // The injected interrupt is returned before any callback runs, so the count stays at zero.
  host.faults().FailCall("iterate", PF_Interrupt_CANCEL);
  calls = 0;
  EXPECT_EQ(Iterate8().iterate(&host.in_data(), 0, 1, &world.world(), nullptr, &calls, &FailAtOrigin, &world.world()),
            PF_Interrupt_CANCEL);
  EXPECT_EQ(calls, 0);
}

// Records each index and thread of the generic iteration. A thread's first
// index waits (a while at most) for every thread of the pool to come, so the
// iteration shows whether all of them can take part, however busy the
// machine is.
struct IndexVisits {
  // One counter for each index, so the test can see that each index ran exactly once.
  explicit IndexVisits(long n) : per_index(std::size_t(n)) {}
  std::vector<std::atomic<int>> per_index;
  std::atomic<int> bad_arguments{0};
  // The pool's size as the host reports it, set by the test before the walk.
  A_long threads_in_pool = 0;
  std::mutex mutex;
  std::set<A_long> thread_indices;
  bool AllCame() {
    std::lock_guard lock(mutex);
    return A_long(thread_indices.size()) >= threads_in_pool;
  }
};

// Counts the index and checks its arguments. A thread's first index then waits, polling every
// millisecond for up to 20 seconds, until every pool thread has come, so no one thread can finish
// the walk alone.
A_Err CountIndex(void* refcon, A_long thread_index, A_long i, A_long iterations) {
  auto* visits = static_cast<IndexVisits*>(refcon);
  ++visits->per_index[std::size_t(i)];
  if (iterations != A_long(visits->per_index.size()) || thread_index < 0 || thread_index >= visits->threads_in_pool) {
    ++visits->bad_arguments;
  }
  {
    std::lock_guard lock(visits->mutex);
    // Later indices on a known thread, and walks shorter than kSerialIterations, return at once,
    // since those walks are not expected to reach every thread.
    if (!visits->thread_indices.insert(thread_index).second || iterations < minihost::kSerialIterations)
      return A_Err_NONE;
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!visits->AllCame() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return A_Err_NONE;
}

// The pool must hold at least two threads and no more than the machine's hardware concurrency, or
// two if that is lower.
TEST_F(PixelHostTest, IterateGenericCallsEachIndexOnceWithAThreadIndexInsideThePool) {
  A_long threads = 0;
  ASSERT_EQ(Iterate().AEGP_GetNumThreads(&threads), A_Err_NONE);
  EXPECT_GE(threads, 2);
  EXPECT_LE(threads, A_long(std::max(2u, std::thread::hardware_concurrency())));

  for (A_long iterations : {1, 2, 7, 1000}) {
    IndexVisits visits(iterations);
    visits.threads_in_pool = threads;
    ASSERT_EQ(Iterate().AEGP_IterateGeneric(iterations, &visits, &CountIndex), A_Err_NONE);
    EXPECT_TRUE(std::all_of(visits.per_index.begin(), visits.per_index.end(), [](auto& n) { return n == 1; }))
        << iterations;
    EXPECT_EQ(visits.bad_arguments, 0);
    // Only walks long enough to run in parallel must use every thread of the pool.
    if (iterations >= std::max(threads, minihost::kSerialIterations)) {
      EXPECT_EQ(A_long(visits.thread_indices.size()), threads) << iterations;
    }
  }
  // A walk of zero indices succeeds even with a null refcon; a null callback is refused.
  EXPECT_EQ(Iterate().AEGP_IterateGeneric(0, nullptr, &CountIndex), A_Err_NONE);
  EXPECT_EQ(Iterate().AEGP_IterateGeneric(5, nullptr, nullptr), A_Err_PARAMETER);
}

// A host told how many pixel threads to use (a render worker sharing the
// cores with others) iterates on that many.
TEST(PixelThreadsTest, AHostTakesTheThreadsItIsGiven) {
  // Each host is given its own thread count, made current by HostScope, and queried through its
  // own suite table.
  for (const int given : {1, 3}) {
    minihost::Host host;
    host.pixel_threads = given;
    minihost::HostScope scope(host);
    const auto& iterate = host.SuiteTable<AEGP_IterateSuite1>(kAEGPIterateSuite, kAEGPIterateSuiteVersion1);
    A_long threads = 0;
    ASSERT_EQ(iterate.AEGP_GetNumThreads(&threads), A_Err_NONE);
    EXPECT_EQ(threads, given);
    IndexVisits visits(1000);
    visits.threads_in_pool = threads;
    ASSERT_EQ(iterate.AEGP_IterateGeneric(1000, &visits, &CountIndex), A_Err_NONE);
    EXPECT_EQ(visits.bad_arguments, 0);
    EXPECT_EQ(A_long(visits.thread_indices.size()), threads);
  }
}

A_Err FailOnMultiplesOf100(void* refcon, A_long, A_long i, A_long) {
  ++*static_cast<std::atomic<long>*>(refcon);
  // Fails at each index whose remainder by 100 is 37, with an error that encodes the index:
  // A_Err_GENERIC + i.
  return i % 100 == 37 ? A_Err_GENERIC + i : A_Err_NONE;
}

TEST_F(PixelHostTest, IterateGenericReturnsTheFirstCallbackError) {
  std::atomic<long> calls{0};
  const A_Err err = Iterate().AEGP_IterateGeneric(100, &calls, &FailOnMultiplesOf100);
  // With 100 indices only index 37 fails, so its error is the only one that can come back.
  EXPECT_EQ(err, A_Err_GENERIC + 37);

  calls = 0;
  const A_Err many = Iterate().AEGP_IterateGeneric(100000, &calls, &FailOnMultiplesOf100);
  // Many indices fail here; whichever fails first is returned, so the result must be one of the
  // callbacks' own errors.
  EXPECT_EQ((many - A_Err_GENERIC) % 100, 37) << "one of the callbacks' own errors";
  EXPECT_LT(calls, 100000) << "the walk stops";
}

// A callback that iterates again: the nested walk runs on the calling thread.
A_Err IterateInside(void* refcon, A_long, A_long, A_long) {
  // The refcon is the suite table itself, passed by the outer walk.
  auto& suite = *static_cast<AEGP_IterateSuite1*>(refcon);
  std::atomic<long> calls{0};
  const A_Err err = suite.AEGP_IterateGeneric(50, &calls, &FailOnMultiplesOf100);
  // The inner walk of 50 indices reaches index 37, so it must return that error within at most 50
  // calls; anything else sends A_Err_STRUCT to the outer walk.
  return err == A_Err_GENERIC + 37 && calls <= 50 ? A_Err_NONE : A_Err_STRUCT;
}

TEST_F(PixelHostTest, IterateGenericCanBeCalledFromItsOwnCallbacks) {
  // Sixteen outer indices, each running a nested walk of its own.
  EXPECT_EQ(Iterate().AEGP_IterateGeneric(16, &Iterate(), &IterateInside), A_Err_NONE);
}

} // namespace
