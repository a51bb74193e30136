// The render queue: frames on several render threads, handed on in the list's
// order, the earliest failure thrown; and the hang that a lock held across a
// host call makes, turned into a failure that says who waits for what.
#include "minihost/render/render_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/comp_render.h"
#include "minihost/render/host_frame.h"

namespace {

using namespace std::chrono_literals;
using minihost::Composition;
using minihost::EffectInstance;
using minihost::Host;
using minihost::Layer;
using minihost::LayerType;

// ---- An effect that asks the host for its layer's input during its render,
// as an effect that samples its own layer does. With `hold_lock`, it holds
// one process-wide lock over its whole render, host calls included.
//
// The scene: a composition "inner" holding the layer "dot" with the effect,
// used by two precomposition layers of the main composition: "front" (with
// the effect) and "late", which starts a frame later. A "pace" layer at the
// bottom, with the effect, lets frame 1 go on only once frame 0 is inside
// front's render. So, with frame 0 and frame 1 on two render threads:
//   - frame 0 renders inner at 0 s for front's source, then front's effect,
//     which waits until frame 1's thread is inside dot's effect;
//   - frame 1 renders inner at 0 s for late's source: dot's effect;
//   - front's effect asks for its input: inner at 0 s, which frame 1's thread
//     is rendering.
// Without the lock, frame 0 waits for frame 1's inner and both frames render.
// With it, frame 1's thread waits for the lock that frame 0's thread holds
// while it waits for frame 1's thread: a hang.
struct SamplingEffect {
  bool hold_lock = false;
  const EffectInstance* front = nullptr;
  const EffectInstance* dot = nullptr;
  const EffectInstance* pace = nullptr;
  std::recursive_mutex lock;
  std::atomic<bool> front_inside{false};
  std::atomic<bool> dot_entered_by_frame1{false};
};
SamplingEffect* sampling = nullptr;
thread_local bool renders_frame1 = false;

void WaitUntil(const std::atomic<bool>& flag) {
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (!flag && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
}

PF_Err SamplingRender(PF_InData* in_data) {
  SamplingEffect& effect = *sampling;
  const auto* instance = reinterpret_cast<const EffectInstance*>(in_data->effect_ref);
  const A_long frame = in_data->time_step != 0 ? in_data->current_time / in_data->time_step : 0;
  if (instance == effect.pace) {
    renders_frame1 = frame == 1;
    if (renders_frame1) WaitUntil(effect.front_inside);
    return PF_Err_NONE;
  }
  if (instance == effect.dot && renders_frame1) effect.dot_entered_by_frame1 = true;
  std::unique_lock<std::recursive_mutex> held(effect.lock, std::defer_lock);
  if (effect.hold_lock) held.lock();
  if (instance != effect.front || frame != 0) return PF_Err_NONE;

  effect.front_inside = true;
  WaitUntil(effect.dot_entered_by_frame1);
  Host& host = minihost::CurrentHost();
  try {
    minihost::RenderEffectInput(host, minihost::CurrentTarget(host), 1.0, 1.0);
  } catch (const minihost::FrameError&) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED; // the checkout failed
  }
  return PF_Err_NONE;
}

PF_Err SamplingMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void*) {
  return cmd == PF_Cmd_RENDER ? SamplingRender(in_data) : PF_Err_NONE;
}

EffectInstance InputOnly() {
  EffectInstance effect;
  effect.params.emplace_back().def.param_type = PF_Param_LAYER;
  return effect;
}

Layer Solid(const char* name, bool with_effect) {
  Layer layer;
  layer.name = name;
  layer.type = LayerType::kSolid;
  layer.solid_width = 16;
  layer.solid_height = 8;
  layer.position = minihost::Vec3{20, 10, 0};
  if (with_effect) layer.effects.push_back(InputOnly());
  return layer;
}

Layer Precomp(const char* name, double in_point, bool with_effect) {
  Layer layer;
  layer.name = name;
  layer.type = LayerType::kPrecomp;
  layer.composition = "inner";
  layer.in_point = in_point;
  layer.position = minihost::Vec3{0, 0, 0};
  if (with_effect) layer.effects.push_back(InputOnly());
  return layer;
}

void BuildSamplingScene(Host& host, SamplingEffect& effect) {
  host.AttachModule(minihost::Module::FromEntryPoints(&SamplingMain, nullptr, minihost::PropertyList{}));
  ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
  Composition inner;
  inner.width = 40;
  inner.height = 20;
  inner.layers.push_back(Solid("dot", true));
  host.project().compositions["inner"] = std::move(inner);
  Composition& comp = host.project().comp;
  comp.width = 40;
  comp.height = 20;
  comp.layers.clear();
  comp.layers.push_back(Precomp("front", 0.0, true));
  comp.layers.push_back(Precomp("late", 1.0 / 30.0, false));
  comp.layers.push_back(Solid("pace", true));
  effect.front = &comp.layers[0].effects.front();
  effect.pace = &comp.layers[2].effects.front();
  effect.dot = &host.project().compositions["inner"].layers.front().effects.front();
}

TEST(RenderQueueTest, ALockHeldAcrossACheckoutHangsAndTheWatchdogSaysWhoWaitsForWhat) {
  for (const bool hold_lock : {false, true}) {
    SCOPED_TRACE(hold_lock ? "with the lock" : "without the lock");
    SamplingEffect effect;
    effect.hold_lock = hold_lock;
    sampling = &effect;
    Host host;
    if (hold_lock) host.hang_timeout = 300ms; // without the lock, a busy machine's stall is no hang
    BuildSamplingScene(host, effect);
    minihost::QueueOptions options;
    options.render_threads = 2;
    options.kept_layer = &host.project().comp.layers[0];
    std::vector<int> rendered;
    const std::vector<int> frames{0, 1};
    std::string failure;
    try {
      minihost::RenderQueue(host, frames, options, nullptr, [&](int frame, minihost::FrameResult& result) {
        EXPECT_EQ(result.err, PF_Err_NONE) << "frame " << frame;
        rendered.push_back(frame);
      });
    } catch (const minihost::FrameError& e) {
      failure = e.what();
    }
    sampling = nullptr;
    EXPECT_TRUE(effect.dot_entered_by_frame1) << "the scene did not bring the threads where it should";
    EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
    if (!hold_lock) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(rendered, frames);
      continue;
    }
    EXPECT_TRUE(rendered.empty()) << "frame 1 comes after the failed frame 0";
    EXPECT_EQ(failure.rfind("the render threads hang: ", 0), 0u) << failure;
    EXPECT_NE(failure.find("(frame 1) waits for render thread "), std::string::npos) << failure;
    EXPECT_NE(failure.find("'s frame of the composition \"inner\" at 0 s"), std::string::npos) << failure;
    EXPECT_NE(failure.find("(frame 2) renders the effect of the layer \"dot\" in the composition \"inner\" and makes "
                           "no host call"),
              std::string::npos)
        << failure;
  }
}

// ---- An effect that fills its output with its frame number.

PF_Err NumberingMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData*, PF_ParamDef*[], PF_LayerDef* output, void*) {
  if (cmd != PF_Cmd_RENDER) return PF_Err_NONE;
  const A_long frame = in_data->current_time / in_data->time_step;
  for (A_long y = 0; y < output->height; ++y) {
    PF_Pixel8* row = minihost::PixelRow8(*output, y);
    for (A_long x = 0; x < output->width; ++x) row[x] = PF_Pixel8{255, A_u_char(frame), 0, 0};
  }
  return PF_Err_NONE;
}

struct NumberingHost {
  Host host;
  NumberingHost() {
    host.AttachModule(minihost::Module::FromEntryPoints(&NumberingMain, nullptr, minihost::PropertyList{}));
    EXPECT_EQ(host.GlobalSetup(), PF_Err_NONE);
    Composition& comp = host.project().comp;
    comp.width = 64;
    comp.height = 48;
    comp.layers.clear();
    comp.layers.push_back(Solid("numbered", true));
  }
};

TEST(RenderQueueTest, FramesAreHandedOnInTheOrderOfTheList) {
  for (const int threads : {1, 2, 3, 4}) {
    NumberingHost numbering;
    minihost::QueueOptions options;
    options.render_threads = threads;
    const std::vector<int> frames{5, 0, 9, 1, 2, 7, 3, 8, 4, 6};
    std::mutex mutex;
    std::vector<int> finished;
    std::vector<int> in_order;
    minihost::RenderQueue(
        numbering.host, frames, options,
        [&](int frame, minihost::FrameResult&) {
          std::lock_guard lock(mutex);
          finished.push_back(frame);
        },
        [&](int frame, minihost::FrameResult& result) {
          EXPECT_EQ(minihost::PixelRow8(result.layer_output->View(), 3)[5].red, frame);
          in_order.push_back(frame);
        });
    EXPECT_EQ(in_order, frames) << threads << " threads";
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << threads << " threads";
  }
}

TEST(RenderQueueTest, TheEarliestFailureIsThrownAndNothingAfterItIsHandedOn) {
  for (const int threads : {1, 3}) {
    NumberingHost numbering;
    minihost::QueueOptions options;
    options.render_threads = threads;
    std::vector<int> frames(12);
    for (int i = 0; i < 12; ++i) frames[size_t(i)] = i;
    std::vector<int> in_order;
    try {
      minihost::RenderQueue(
          numbering.host, frames, options,
          [&](int frame, minihost::FrameResult&) {
            if (frame == 4 || frame == 6) throw std::runtime_error("frame " + std::to_string(frame) + " failed");
          },
          [&](int frame, minihost::FrameResult&) { in_order.push_back(frame); });
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "frame 4 failed") << threads << " threads";
    }
    EXPECT_EQ(in_order, (std::vector<int>{0, 1, 2, 3})) << threads << " threads";
    EXPECT_TRUE(numbering.host.accounting().Balanced());
  }
}

} // namespace
