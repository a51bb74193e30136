/*
 * Builds the scenes the reliability programs render by writing straight into the host's project:
 * one small text layer, that layer with every effect parameter set and animated, and a composition
 * of text layers with their own effect instances, one of them inside a precomposition.
 * SmallTextLayer has to run before parameter set-up. BuildRenderScene has to run after it, because
 * it sets values on the project effect that set-up declared. BuildCompositionScene declares each
 * new instance's parameters itself before setting them, and BuildNestedEffectScene builds that
 * scene and then adds to it.
 */
#include "render_scene.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "minihost/render/host_frame.h"
#include "params/param_ids.h"

namespace ravelline_reliability {
namespace {

using namespace ravelline;

// `at` throws std::out_of_range for an instance whose parameter list is still empty, that is,
// before its declaration. The vector holds one element per component, for example four for a
// colour.
void SetValue(minihost::EffectInstance& effect, ParamIndex index, std::vector<double> value) {
  effect.params.at(size_t(index)).value.Set(std::move(value));
}

// Same, on the project's own effect, which parameter set-up must already have declared.
void SetValue(minihost::Host& host, ParamIndex index, std::vector<double> value) {
  SetValue(host.project().effect(), index, std::move(value));
}

// A small text layer of the composition scene, moving right, with one
// effect instance whose parameters are not declared yet.
minihost::Layer CompositionTextLayer(const char* name, const char* text, double font_size, double x, double y) {
  minihost::Layer layer;
  layer.name = name;
  layer.text = text;
  layer.font_size = font_size;
  layer.trimmed = true;
  // Moves 30 pixels right between times 0 and 1; the title at (20, 34) ends at (50, 34).
  layer.position.keyframes = {{0.0, {x, y, 0}}, {1.0, {x + 30, y, 0}}};
  // A default instance with no parameters; DeclareInstance fills its list.
  layer.effects.emplace_back();
  return layer;
}

// The parameters of `effect` declared with the host standing on it, and
// latched as a used instance, so that a render does not detect its fill.
void DeclareInstance(minihost::Host& host, minihost::EffectInstance& effect) {
  {
    // A_Time{0, 3000} is time zero. The block closes the scope before IS_INIT is written, so only
    // the declaration runs with `effect` as the target.
    minihost::TargetScope scope(host, minihost::TargetOf(host, &effect, A_Time{0, 3000}));
    const PF_Err err = host.DeclareParams();
    if (err != PF_Err_NONE)
      throw std::runtime_error("an instance's parameter set-up failed with " + std::to_string(err));
  }
  SetValue(effect, IS_INIT, {1});
}

} // namespace

void SmallTextLayer(minihost::Host& host, const char* text) {
  minihost::Project& project = host.project();
  project.comp.width = 160;
  project.comp.height = 96;
  project.layer().text = text;
  project.layer().font_size = 28;
  project.layer().position = minihost::Vec3{40, 30, 0};
}

void BuildRenderScene(minihost::Host& host, bool guides) {
  // Three lines, "Ab", "c" and "d", split at the newlines.
  SmallTextLayer(host, "Ab\nc\nd");
  minihost::Project& project = host.project();
  project.comp.motion_blur = true;
  project.layer().motion_blur = true;
  // Position goes from (30, 28) to (70, 40) and scale from 80 % to 130 % by 120 % over one second,
  // so motion blur has movement to sample.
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
  // Booleans are passed as 1.0 or 0.0.
  SetValue(host, SHOW_GUIDE, {guides ? 1.0 : 0.0});
  SetValue(host, SHOW_RANGE_GUIDE, {guides ? 1.0 : 0.0});
  // Opacity falls from 100 to 30 between times 0 and 1.
  host.project().effect().params.at(size_t(OPACITY)).value.keyframes = {{0.0, {100}}, {1.0, {30}}};
}

void BuildCompositionScene(minihost::Host& host) {
  minihost::Project& project = host.project();
  minihost::Composition inner;
  inner.width = 160;
  inner.height = 96;
  inner.transparent = true;
  inner.layers.push_back(CompositionTextLayer("inner", "e", 24, 100, 70));
  // Stored under "inner", the name the precomposition layer refers to.
  project.compositions["inner"] = std::move(inner);

  minihost::Composition& comp = project.comp;
  comp.width = 160;
  comp.height = 96;
  comp.motion_blur = true;
  // Drops whatever layers the main composition had before, including the single-layer scene's
  // layer.
  comp.layers.clear();
  comp.layers.push_back(CompositionTextLayer("title", "Ab", 28, 20, 34));
  comp.layers.push_back(CompositionTextLayer("subtitle", "cd", 20, 40, 70));
  minihost::Layer nested;
  nested.name = "nested";
  nested.type = minihost::LayerType::kPrecomp;
  nested.composition = "inner";
  nested.trimmed = true;
  nested.position = minihost::Vec3{0, 0, 0};
  comp.layers.push_back(std::move(nested));

  // References are taken only after the last push_back to comp.layers, because a push_back can
  // reallocate the vector and leave earlier references dangling.
  minihost::EffectInstance& inner_effect = project.compositions["inner"].layers.front().effects.front();
  minihost::EffectInstance& title = comp.layers[0].effects.front();
  minihost::EffectInstance& subtitle = comp.layers[1].effects.front();
  // Declared in the order title, subtitle, inner; the first failure throws and leaves the later
  // ones undeclared.
  for (minihost::EffectInstance* effect : {&title, &subtitle, &inner_effect}) DeclareInstance(host, *effect);

  // Only the title layer gets layer motion blur; the composition's switch was set above.
  comp.layers[0].motion_blur = true;
  SetValue(title, DELAY_FRAMES, {2});
  SetValue(title, ORDER_MODIFIER, {3}); // random
  SetValue(title, RANDOM_SEED, {7});
  SetValue(title, BLUR, {1.5});

  SetValue(subtitle, DELAY_FRAMES, {1});
  SetValue(subtitle, RANGE_START, {10});
  SetValue(subtitle, RANGE_END, {90});
  SetValue(subtitle, HUE_ENABLE, {1});
  SetValue(subtitle, HUE_SHIFT, {60});
  SetValue(subtitle, TRACKING, {2});
  SetValue(subtitle, TRACKING_ALIGN, {2});
  subtitle.params.at(size_t(OPACITY)).value.keyframes = {{0.0, {100}}, {1.0, {30}}};

  // The stroke's world comes from the scoped world suite: the first command
  // of the frame fails when it is missing, and the others do not hide that.
  SetValue(inner_effect, DELAY_FRAMES, {3});
  SetValue(inner_effect, STROKE_WIDTH, {1.5});
  SetValue(inner_effect, STROKE_OPACITY, {80});
  SetValue(inner_effect, STROKE_COLOR, {255, 200, 40, 40});
}

void BuildNestedEffectScene(minihost::Host& host) {
  BuildCompositionScene(host);
  minihost::Composition& comp = host.project().comp;
  // A copy of the "nested" precomposition layer, taken before that layer gets its effect, so the
  // copy carries no instance.
  minihost::Layer ahead = comp.layers.back();
  ahead.name = "ahead";
  // One frame before zero; at a frame rate of 30 that is about -0.0333 s.
  ahead.in_point = -1.0 / comp.frame_rate;
  ahead.trimmed = false;
  ahead.position = minihost::Vec3{12, 6, 0};
  comp.layers.push_back(std::move(ahead));
  // Indexes afresh, since the push_back above may have moved the layers.
  minihost::EffectInstance& nested = comp.layers[2].effects.emplace_back();
  DeclareInstance(host, nested);
  SetValue(nested, DELAY_FRAMES, {1});
}

minihost::FrameOptions SmallFrameOptions() {
  minihost::FrameOptions options;
  // A ratio of 1/2 on each axis, so a 160 x 96 composition renders at 80 x 48.
  options.downsample_x = {1, 2};
  options.downsample_y = {1, 2};
  return options;
}

} // namespace ravelline_reliability
