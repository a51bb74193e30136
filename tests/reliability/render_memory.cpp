// Memory over a long render: the demo scene rendered frame after frame through
// the built module at a small size, as the renderer does, with the peak
// resident memory of the first and of the last 100 frames. A render that keeps
// nothing between frames shows the same peak in both.
//
//   render_memory [frames (1000)] [downsample (8)]
//
// Prints the peaks and the resident memory at the end of each window; exits 1
// when the last window's peak exceeds the first's by more than 10 % plus 4 MiB.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "minihost/render/ui_commands.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/scene/demo_scene.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace {

constexpr int kWindow = 100;

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// Starts a new peak: the kernel resets VmHWM to the current resident size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

} // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int downsample = argc > 2 ? std::atoi(argv[2]) : 8;
  if (frames < 2 * kWindow || downsample < 1) {
    std::fprintf(stderr, "usage: render_memory [frames >= %d] [downsample >= 1]\n", 2 * kWindow);
    return 2;
  }

  using namespace ravelline_render;
  const SceneDocument document = ParseSceneText(DemoSceneJson(), "built-in demo scene", "demo");
  const SceneSetup setup = ReadSceneSetup(document.json);
  minihost::Host host;
  LoadEffectModule(host, RAVELLINE_MODULE_PATH);
  ravelline_render::PlaceScene(setup, host.project());
  SetUpEffect(host);
  ApplyEffectValues(document.json, host.project().effect());
  if (minihost::SendUpdateParamsUI(host) != PF_Err_NONE) return 1;

  minihost::FrameOptions options;
  options.downsample_x = {1, A_u_long(downsample)};
  options.downsample_y = {1, A_u_long(downsample)};
  const int scene_frames = minihost::FrameCount(host.project().comp);
  long first_peak = 0;
  long first_rss = 0;
  ResetPeak();
  for (int i = 0; i < frames; ++i) {
    if (i == frames - kWindow) ResetPeak();
    const minihost::FrameResult frame = minihost::RenderFrameAt(host, i % scene_frames, options);
    if (frame.err != PF_Err_NONE || !host.accounting().Balanced()) {
      std::fprintf(stderr, "frame %d: error %d or handles left\n", i, int(frame.err));
      return 1;
    }
    if (i == kWindow - 1) {
      first_peak = StatusKiB("VmHWM");
      first_rss = StatusKiB("VmRSS");
    }
  }
  const long last_peak = StatusKiB("VmHWM");
  const long last_rss = StatusKiB("VmRSS");
  std::printf(
      "%d frames of the demo scene at 1/%d: peak RSS frames 1-%d %ld KiB (RSS %ld KiB), frames %d-%d %ld KiB "
      "(RSS %ld KiB)\n",
      frames, downsample, kWindow, first_peak, first_rss, frames - kWindow + 1, frames, last_peak, last_rss);
  return last_peak <= first_peak + first_peak / 10 + 4096 ? 0 : 1;
}
