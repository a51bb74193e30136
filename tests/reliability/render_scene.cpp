#include "render_scene.h"

#include <utility>
#include <vector>

#include "params/param_ids.h"

namespace ravelline_reliability {
namespace {

using namespace ravelline;

void SetValue(minihost::Host& host, ParamIndex index, std::vector<double> value) {
  host.project().effect().params.at(size_t(index)).value.Set(std::move(value));
}

} // namespace

void SmallTextLayer(minihost::Host& host, const char* text) {
  minihost::Project& project = host.project();
  project.comp.width = 160;
  project.comp.height = 96;
  project.layer().text = text;
  project.layer().font_size = 28;
  project.layer().frame_margin = 8;
  project.layer().position = minihost::Vec3{40, 30, 0};
}

void BuildRenderScene(minihost::Host& host, bool guides) {
  SmallTextLayer(host, "Ab\nc\nd");
  minihost::Project& project = host.project();
  project.comp.motion_blur = true;
  project.layer().motion_blur = true;
  project.layer().position.keyframes = {{0.0, {30, 28, 0}}, {1.0, {70, 40, 0}}};
  project.layer().scale.keyframes = {{0.0, {80, 80, 100}}, {1.0, {130, 120, 100}}};

  SetValue(host, DELAY_FRAMES, {2});
  SetValue(host, ORDER_MODIFIER, {3}); // random
  SetValue(host, RANDOM_SEED, {7});
  SetValue(host, BLUR, {1.5});
  SetValue(host, RANGE_START, {10});
  SetValue(host, RANGE_END, {90});
  SetValue(host, STROKE_WIDTH, {1.5});
  SetValue(host, STROKE_OPACITY, {80});
  SetValue(host, STROKE_COLOR, {255, 200, 40, 40});
  SetValue(host, HUE_ENABLE, {1});
  SetValue(host, HUE_SHIFT, {60});
  SetValue(host, AUTO_DETECT_FILL, {1});
  SetValue(host, TRACKING, {2});
  SetValue(host, TRACKING_ALIGN, {2});
  SetValue(host, SHOW_GUIDE, {guides ? 1.0 : 0.0});
  SetValue(host, SHOW_RANGE_GUIDE, {guides ? 1.0 : 0.0});
  host.project().effect().params.at(size_t(OPACITY)).value.keyframes = {{0.0, {100}}, {1.0, {30}}};
}

minihost::FrameOptions SmallFrameOptions() {
  minihost::FrameOptions options;
  options.downsample_x = {1, 2};
  options.downsample_y = {1, 2};
  return options;
}

} // namespace ravelline_reliability
