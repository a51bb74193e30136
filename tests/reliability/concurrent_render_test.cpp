// Renders from four threads at once, through four hosts that share one loaded
// module: renders run inside the module at the same time, and every frame
// equals the same frame rendered alone, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "minihost/host.h"
#include "minihost/pixels/world_buffer.h"
#include "minihost/render/frame_pipeline.h"
#include "params/param_ids.h"
#include "render_scene.h"

namespace {

using ravelline_reliability::BuildRenderScene;
using ravelline_reliability::SmallFrameOptions;
using ravelline_reliability::SmallTextLayer;

// Renders inside the module at this moment, and the most there ever were: a
// render holds suites from its first acquisition to its last release, so
// overlapping holds are overlapping renders.
std::atomic<int> renders_inside{0};
std::atomic<int> most_renders_inside{0};
thread_local int suites_held = 0;

// When armed, the first render to come in waits, holding its suites, until a
// second render is inside as well. Were renders serialised, none could come
// in: the wait ends at the timeout and the count shows it, instead of a hang.
std::atomic<bool> overlap_gate_armed{false};
std::mutex gate_mutex;
std::condition_variable gate;
constexpr auto kGateTimeout = std::chrono::seconds(60);

void CountRenderInside() {
  const int inside = ++renders_inside;
  int most = most_renders_inside.load();
  while (inside > most && !most_renders_inside.compare_exchange_weak(most, inside)) {
  }
  if (overlap_gate_armed.exchange(false)) {
    std::unique_lock lock(gate_mutex);
    gate.wait_for(lock, kGateTimeout, [] { return most_renders_inside.load() >= 2; });
  } else {
    { std::lock_guard lock(gate_mutex); }
    gate.notify_all();
  }
}

SPErr CountingAcquireSuite(const char* name, A_long version, const void** suite) {
  const SPErr err = minihost::CurrentHost().basic_suite()->AcquireSuite(name, version, suite);
  if (err == 0 && *suite != nullptr && suites_held++ == 0) CountRenderInside();
  return err;
}

SPErr CountingReleaseSuite(const char* name, A_long version) {
  const SPErr err = minihost::CurrentHost().basic_suite()->ReleaseSuite(name, version);
  if (suites_held > 0 && --suites_held == 0) --renders_inside;
  return err;
}

A_long SameName(const char* a, const char* b) { return minihost::CurrentHost().basic_suite()->IsEqual(a, b); }

SPBasicSuite counting_suite{
    &CountingAcquireSuite, &CountingReleaseSuite, &SameName, nullptr, nullptr, nullptr, nullptr};

// The pixels of a world, row by row, without the row padding.
std::vector<uint8_t> Pixels(const minihost::WorldBuffer& world) {
  const PF_EffectWorld view = world.View();
  std::vector<uint8_t> bytes;
  for (A_long y = 0; y < view.height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(minihost::PixelRow8(view, y));
    bytes.insert(bytes.end(), row, row + std::ptrdiff_t(view.width) * 4);
  }
  return bytes;
}

struct Frame {
  PF_Err err = PF_Err_NONE;
  std::vector<uint8_t> layer;
  std::vector<uint8_t> comp;
};

Frame Render(minihost::Host& host, int frame) {
  minihost::FrameResult result = minihost::RenderFrameAt(host, frame, SmallFrameOptions());
  return {result.err, Pixels(*result.layer_output), Pixels(*result.comp_frame)};
}

constexpr int kHosts = 4;
constexpr int kFramesPerHost = 2;
constexpr int kRounds = 2;

int FrameOf(int host, int k) { return 3 + host * 5 + k * 7; } // frames where the layer moves

TEST(ConcurrentRenderTest, FourHostsSharingOneModuleRenderAtOnceAndAsTheyDoAlone) {
  std::vector<std::unique_ptr<minihost::Host>> hosts;
  for (int i = 0; i < kHosts; ++i) {
    auto host = std::make_unique<minihost::Host>();
    host->in_data_preparers().push_back(
        [](minihost::Host&, PF_InData& in_data) { in_data.pica_basicP = &counting_suite; });
    SmallTextLayer(*host, "Ab");
    host->LoadModule(RAVELLINE_MODULE_PATH);
    ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
    ASSERT_EQ(host->ParamsSetup(), PF_Err_NONE);
    BuildRenderScene(*host, i % 2 == 1); // two with guides, two without
    hosts.push_back(std::move(host));
  }
  for (const auto& host : hosts) {
    EXPECT_EQ(host->module()->main(), hosts.front()->module()->main()) << "one library, loaded once";
  }

  std::vector<std::vector<Frame>> alone(kHosts);
  for (int i = 0; i < kHosts; ++i) {
    for (int k = 0; k < kFramesPerHost; ++k) alone[size_t(i)].push_back(Render(*hosts[size_t(i)], FrameOf(i, k)));
  }

  most_renders_inside = 0;
  overlap_gate_armed = true;
  std::vector<std::vector<Frame>> together(kHosts);
  std::latch start(kHosts);
  std::vector<std::thread> threads;
  for (int i = 0; i < kHosts; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < kFramesPerHost; ++k)
          together[size_t(i)].push_back(Render(*hosts[size_t(i)], FrameOf(i, k)));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_GE(most_renders_inside.load(), 2) << "renders never ran inside the module at the same time";
  for (int i = 0; i < kHosts; ++i) {
    ASSERT_EQ(together[size_t(i)].size(), size_t(kRounds * kFramesPerHost));
    for (size_t r = 0; r < together[size_t(i)].size(); ++r) {
      const Frame& expected = alone[size_t(i)][r % kFramesPerHost];
      const Frame& got = together[size_t(i)][r];
      EXPECT_EQ(expected.err, PF_Err_NONE);
      EXPECT_EQ(got.err, PF_Err_NONE);
      EXPECT_TRUE(got.layer == expected.layer) << "host " << i << ", render " << r << ": the effect's output differs";
      EXPECT_TRUE(got.comp == expected.comp) << "host " << i << ", render " << r << ": the composited frame differs";
    }
    EXPECT_TRUE(hosts[size_t(i)]->accounting().Balanced()) << "host " << i;
  }
  // The frames differ from one another, so equality above says something.
  EXPECT_FALSE(alone[0][0].layer == alone[0][1].layer);
}

// One host, one instance: renders from three threads, while a fourth thread
// works the controls as a user does (UI updates, the detect button, a
// parameter change that touches no rendered value). Every frame equals its
// render alone, and nothing is left with the host.
TEST(ConcurrentRenderTest, OneInstanceRendersOnSeveralThreadsWhileTheUserWorksTheControls) {
  minihost::Host host;
  SmallTextLayer(host, "Ab");
  host.LoadModule(RAVELLINE_MODULE_PATH);
  ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
  ASSERT_EQ(host.ParamsSetup(), PF_Err_NONE);
  BuildRenderScene(host, false); // automatic fill colour: the detected colour is not rendered
  constexpr int kRenderThreads = 3;
  constexpr int kFrames = 6;
  auto frame_of = [](int k) { return 2 + 3 * k; };

  std::vector<Frame> alone;
  for (int k = 0; k < kFrames; ++k) alone.push_back(Render(host, frame_of(k)));

  std::vector<std::vector<std::pair<int, Frame>>> rendered(kRenderThreads);
  std::atomic<int> renders_left{kRenderThreads};
  std::latch start(kRenderThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kRenderThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kFrames; ++i) {
        const int k = (t + i) % kFrames;
        rendered[size_t(t)].emplace_back(k, Render(host, frame_of(k)));
      }
      --renders_left;
    });
  }
  std::vector<PF_Err> ui_results;
  threads.emplace_back([&] {
    start.arrive_and_wait();
    do {
      ui_results.push_back(host.UpdateParamsUI());
      ui_results.push_back(host.PressButton(ravelline::DETECT_FILL_COLOR));
      ui_results.push_back(host.SetParam(ravelline::BOUNDS_LEFT, {double(ui_results.size())})); // not rendered
    } while (renders_left > 0);
  });
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kRenderThreads; ++t) {
    for (const auto& [k, got] : rendered[size_t(t)]) {
      EXPECT_EQ(got.err, PF_Err_NONE);
      EXPECT_TRUE(got.layer == alone[size_t(k)].layer) << "thread " << t << ", frame " << frame_of(k);
      EXPECT_TRUE(got.comp == alone[size_t(k)].comp) << "thread " << t << ", frame " << frame_of(k);
    }
  }
  for (PF_Err err : ui_results) EXPECT_EQ(err, PF_Err_NONE);
  EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
  EXPECT_FALSE(alone[0].layer == alone[1].layer);
}

} // namespace
