// A precomposition with the effect inside, used by a layer that carries the
// effect too, rendered through the render queue on two, three and four render
// threads, which may share the inner composition's frames and render the
// effect at once: every frame equals its render on one thread, byte
// for byte, also while a user works the controls of every instance.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/render_queue.h"
#include "params/param_ids.h"
#include "render_scene.h"

namespace {

using ravelline_reliability::BuildNestedEffectScene;
using ravelline_reliability::SmallFrameOptions;

struct FrameBytes {
  std::vector<std::uint8_t> comp;
  std::vector<std::uint8_t> layer;
  bool operator==(const FrameBytes&) const = default;
};

std::vector<std::uint8_t> Bytes(const minihost::WorldBuffer& world) {
  const PF_EffectWorld view = world.View();
  std::vector<std::uint8_t> bytes;
  for (A_long y = 0; y < view.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint8_t*>(minihost::PixelRow8(view, y));
    bytes.insert(bytes.end(), row, row + std::ptrdiff_t(view.width) * 4);
  }
  return bytes;
}

// Every frame of `frames` rendered on `threads` render threads, by frame.
// With `user`, a thread works the controls of every instance meanwhile, as
// a user does while the host renders: UI updates, and a change of a value
// the render does not read.
std::map<int, FrameBytes> RenderOn(int threads, const std::vector<int>& frames, bool user = false) {
  minihost::Host host;
  host.LoadModule(RAVELLINE_MODULE_PATH);
  EXPECT_EQ(host.GlobalSetup(), PF_Err_NONE);
  BuildNestedEffectScene(host);
  minihost::QueueOptions options;
  options.render_threads = threads;
  options.frame = SmallFrameOptions();
  options.kept_layer = &host.project().comp.layers[0]; // the title
  std::mutex mutex;
  std::map<int, FrameBytes> rendered;
  std::atomic<bool> rendering{true};
  std::vector<PF_Err> ui_results;
  std::thread controls;
  if (user) {
    controls = std::thread([&] {
      std::vector<minihost::EffectInstance*> instances;
      for (minihost::Composition* comp : minihost::AllCompositions(host.project())) {
        for (minihost::Layer& layer : comp->layers) {
          for (minihost::EffectInstance& effect : layer.effects) instances.push_back(&effect);
        }
      }
      for (int round = 0; rendering || round < 2; ++round) {
        for (minihost::EffectInstance* effect : instances) {
          const minihost::TargetScope scope(host, minihost::TargetOf(host, effect, A_Time{0, 3000}));
          ui_results.push_back(host.UpdateParamsUI());
          ui_results.push_back(host.SetParam(ravelline::BOUNDS_LEFT, {double(round % 7)}));
        }
      }
    });
  }
  minihost::RenderQueue(
      host, frames, options,
      [&](int frame, minihost::FrameResult& result) {
        EXPECT_EQ(result.err, PF_Err_NONE) << "frame " << frame << ": " << result.return_msg;
        FrameBytes bytes{Bytes(*result.comp_frame), Bytes(*result.layer_output)};
        std::lock_guard lock(mutex);
        rendered[frame] = std::move(bytes);
      },
      nullptr);
  rendering = false;
  if (controls.joinable()) controls.join();
  for (const PF_Err err : ui_results) EXPECT_EQ(err, PF_Err_NONE);
  EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
  return rendered;
}

TEST(NestedEffectThreadsTest, EveryFrameEqualsItsRenderOnOneThread) {
  std::vector<int> frames;
  for (int frame = 0; frame < 16; ++frame) frames.push_back(frame);
  const std::map<int, FrameBytes> alone = RenderOn(1, frames);
  ASSERT_EQ(alone.size(), frames.size());
  EXPECT_FALSE(alone.at(2) == alone.at(9)) << "the frames differ, so equality below says something";
  for (const int threads : {2, 3, 4}) {
    const std::map<int, FrameBytes> together = RenderOn(threads, frames);
    ASSERT_EQ(together.size(), frames.size()) << threads << " threads";
    for (const int frame : frames) {
      EXPECT_TRUE(together.at(frame).comp == alone.at(frame).comp) << threads << " threads, frame " << frame;
      EXPECT_TRUE(together.at(frame).layer == alone.at(frame).layer) << threads << " threads, frame " << frame;
    }
  }
}

TEST(NestedEffectThreadsTest, FramesEqualTheirRenderOnOneThreadWhileTheUserWorksTheControls) {
  std::vector<int> frames;
  for (int frame = 0; frame < 12; ++frame) frames.push_back(frame);
  const std::map<int, FrameBytes> alone = RenderOn(1, frames);
  const std::map<int, FrameBytes> together = RenderOn(3, frames, true);
  ASSERT_EQ(together.size(), frames.size());
  for (const int frame : frames) {
    EXPECT_TRUE(together.at(frame).comp == alone.at(frame).comp) << "frame " << frame;
    EXPECT_TRUE(together.at(frame).layer == alone.at(frame).layer) << "frame " << frame;
  }
}

} // namespace
