/*
 * RenderComposition walks the layers last-first. Each layer's source comes from RenderLayerSource;
 * for a precomposition that is PrecompImage, which calls RenderComposition again, directly or
 * through RenderShared. The layer's effects are chained through ApplyEffect, and the result is
 * placed with LayerPlacements and CompositeLayerInto. One CompRender is threaded through the
 * nested calls: it gathers the first module failure and the kept layer's output. RenderEffectInput
 * rebuilds one layer's input on a fresh CompRender through RenderInputAlone, under a key shared
 * with other threads.
 */
#include "minihost/render/comp_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "minihost/host.h"
#include "minihost/pixels/pixel_state.h"
#include "minihost/pixels/transform.h"
#include "minihost/render/param_array.h"
#include "minihost/render/param_ui_rules.h"
#include "minihost/render/shared_renders.h"
#include "minihost/shown_text.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

// `full` is the layer frame at full resolution: in_data's width and height do
// not follow the downsample. Every frame's corner is the source's corner (a
// text layer's, the composition's), so pre_effect_source_origin is 0.
void WriteFrameRecords(const FrameOptions& options, const FrameGeometry& geometry, const FrameGeometry& full,
                       PF_InData& in_data) {
  in_data.downsample_x = options.downsample_x;
  in_data.downsample_y = options.downsample_y;
  in_data.quality = options.quality;
  in_data.field = options.field;
  in_data.width = full.width;
  in_data.height = full.height;
  // The extent covers the downsampled world, while width and height stay at full resolution.
  in_data.extent_hint = PF_Rect{0, 0, geometry.width, geometry.height};
  in_data.pre_effect_source_origin_x = 0;
  in_data.pre_effect_source_origin_y = 0;
}

// A footage frame drawn into a world of the layer's frame at the downsample.
LayerImage FootageImage(Host& host, const Layer& layer, double layer_seconds, double scale_x, double scale_y) {
  if (!layer.footage) throw FrameError("the layer " + layer.name + " has no footage");
  const std::shared_ptr<const WorldBuffer> frame = layer.footage->FrameAt(layer_seconds);
  LayerImage image;
  image.geometry.scale_x = scale_x;
  image.geometry.scale_y = scale_y;
  image.geometry.width = ScaledSide(frame->width(), scale_x);
  image.geometry.height = ScaledSide(frame->height(), scale_y);
  image.world = NewFrameWorld(host, image.geometry.width, image.geometry.height, "the footage frame");
  const PF_EffectWorld src = frame->View();
  const PF_EffectWorld dst = image.world->View();
  // At scale 1 the rows are copied one by one, because the two worlds' rowbytes may differ.
  if (scale_x == 1.0 && scale_y == 1.0) {
    const size_t row = size_t(src.width) * sizeof(PF_Pixel8);
    for (A_long y = 0; y < src.height; ++y) std::memcpy(PixelRow8(dst, y), PixelRow8(src, y), row);
    return image;
  }
  // A pure scale matrix under PF_Xfer_COPY at full opacity replaces destination pixels instead of
  // blending them.
  PF_FloatMatrix scaling{};
  scaling.mat[0][0] = scale_x;
  scaling.mat[1][1] = scale_y;
  scaling.mat[2][2] = 1.0;
  PF_CompositeMode copy{};
  copy.xfer = PF_Xfer_COPY;
  copy.opacity = 255;
  const PF_Err err =
      TransformWorld(HostThreadPool(host), src, AlphaMode::kStraight, copy, {&scaling, 1}, true, nullptr, dst);
  if (err != PF_Err_NONE) throw FrameError("the footage frame cannot be scaled (error " + std::to_string(err) + ")");
  return image;
}

// The layer's time in seconds at `comp_time`.
double LayerSeconds(const Layer& layer, const A_Time& comp_time) { return Seconds(CompToLayerTime(layer, comp_time)); }

// A module's failure in the render: the first one is kept, with its message
// and out_flags.
void KeepFirstFailure(CompRender& render, PF_Err err, const std::string& return_msg, PF_OutFlags out_flags) {
  // A success never overwrites anything, and once a failure is stored later ones are dropped.
  if (err == PF_Err_NONE || render.err != PF_Err_NONE) return;
  render.err = err;
  render.return_msg = return_msg;
  render.err_out_flags = out_flags;
}

// "1.5 s": a time in a hang's message.
std::string SecondsText(double seconds) {
  char text[32];
  // %.3g keeps three significant digits: 1.5 gives "1.5 s" and 12.345 gives "12.3 s".
  std::snprintf(text, sizeof text, "%.3g s", seconds);
  return text;
}

// Whether `layer` is one of `comp`'s layers, or of a composition inside it.
bool CompositionHolds(const Project& project, const Composition& comp, const Layer* layer, int depth = 0) {
  // Layers are matched by address. The depth limit ends the recursion after 64 nested levels even
  // when compositions contain each other.
  if (layer == nullptr || depth > 64) return false;
  for (const Layer& own : comp.layers) {
    if (&own == layer) return true;
    if (own.type != LayerType::kPrecomp) continue;
    const Composition* inner = project.FindComposition(own.composition);
    if (inner != nullptr && CompositionHolds(project, *inner, layer, depth + 1)) return true;
  }
  return false;
}

std::string CompositionFrameName(const Layer& layer, const A_Time& time) {
  return "frame of the composition " + QuotedText(layer.composition) + " at " + SecondsText(Seconds(time));
}

// A frame of the layer's precomposition. Another render thread that is
// rendering the same frame shares it (minihost/render/shared_renders.h),
// unless the layer whose output is kept lies inside: that render keeps it.
LayerImage PrecompImage(Host& host, CompRender& render, const Layer& layer, const A_Time& comp_time) {
  Composition* inner = layer.composition.empty() ? nullptr : host.project().FindComposition(layer.composition);
  if (inner == nullptr) throw FrameError("the layer " + layer.name + " names no composition");
  // The layer's own time in seconds is converted into the inner composition's time base.
  const A_Time inner_time = CompTimeOfSeconds(*inner, LayerSeconds(layer, comp_time));
  const auto render_inner = [&](CompRender& into) {
    SharedImage shared;
    shared.image.geometry.scale_x = render.scale_x;
    shared.image.geometry.scale_y = render.scale_y;
    shared.image.world = RenderComposition(host, into, *inner, inner_time);
    shared.image.geometry.width = shared.image.world->width();
    shared.image.geometry.height = shared.image.world->height();
    return shared;
  };
  // When the kept layer lies inside, the render goes straight into the caller's CompRender, so
  // that layer's output and failures land there and not in a shared copy.
  if (CompositionHolds(host.project(), *inner, render.kept_layer)) return render_inner(render).image;

  const SharedRenderKey key = MakeSharedRenderKey(inner, inner_time, render.scale_x, render.scale_y,
                                                  render.options.quality, render.options.field);
  // The shared render uses its own CompRender with no kept layer. Its failure travels in
  // SharedImage, so every thread that shares the frame merges it through KeepFirstFailure.
  SharedImage shared = RenderShared(host, key, CompositionFrameName(layer, inner_time), [&] {
    CompRender inner_render;
    inner_render.options = render.options;
    inner_render.scale_x = render.scale_x;
    inner_render.scale_y = render.scale_y;
    SharedImage image = render_inner(inner_render);
    image.err = inner_render.err;
    image.return_msg = inner_render.return_msg;
    image.err_out_flags = inner_render.err_out_flags;
    return image;
  });
  KeepFirstFailure(render, shared.err, shared.return_msg, shared.err_out_flags);
  return std::move(shared.image);
}

// The layer's own pixels, before its effects.
LayerImage RenderLayerSource(Host& host, CompRender& render, const Composition& comp, const Layer& layer,
                             const A_Time& comp_time) {
  // Image and video layers use the layer's time. Other kinds get the composition's seconds.
  switch (layer.type) {
  case LayerType::kImage:
  case LayerType::kVideo:
    return FootageImage(host, layer, LayerSeconds(layer, comp_time), render.scale_x, render.scale_y);
  case LayerType::kPrecomp:
    return PrecompImage(host, render, layer, comp_time);
  default:
    return RenderLayerImage(host, comp, layer, Seconds(comp_time), render.scale_x, render.scale_y);
  }
}

struct EffectOutcome {
  PF_Err err = PF_Err_NONE;
  std::string return_msg;
  PF_OutFlags out_flags = 0;
  FrameTimes times;
  LayerImage output;
};

// One PF_Cmd_RENDER of `target`'s instance with `input` at params[0], into an
// output world of the input's frame.
EffectOutcome ApplyEffect(Host& host, const CompRender& render, const HostTarget& target, const LayerImage& input) {
  TargetScope scope(host, target);
  NestedCommandRecords records(host);
  EffectOutcome outcome;
  outcome.output.geometry = input.geometry;
  // The output world takes the input's size and geometry.
  outcome.output.world = NewFrameWorld(host, input.geometry.width, input.geometry.height, "the layer frame");
  PF_EffectWorld input_world = input.world->View();
  PF_EffectWorld output_world = outcome.output.world->View();
  const double seconds = Seconds(target.comp_time);

  host.PrepareCommandRecords();
  // The full-resolution frame, at scale 1, supplies in_data's width and height.
  const FrameGeometry full = LayerFrameAt(host.project(), *target.comp, *target.layer, 1.0, 1.0);
  WriteFrameRecords(render.options, input.geometry, full, host.in_data());
  outcome.times = FrameTimesAt(*target.comp, *target.layer, target.comp_time);
  {
    // The parameter array and its handing to the host live only for the command; the message and
    // out_flags are read after they end.
    ParamArray params(*target.effect, seconds, &input_world);
    HandedParams handed(host, params);
    outcome.err = host.SendCommand(PF_Cmd_RENDER, params.data(), &output_world);
  }
  outcome.return_msg = host.ReturnMessage();
  outcome.out_flags = host.out_data().out_flags;
  return outcome;
}

float OpacityAt(const Layer& layer, double seconds) {
  // The stream is a percentage: 150 gives 1.0 and 50 gives 0.5.
  return float(std::clamp(layer.opacity.At(seconds), 0.0, 100.0) / 100.0);
}

// Where the layer's world, drawn at the frame's time, lands in the
// composition: at the frame's time (as it is, for a continuously rasterized
// layer), or, under motion blur, at the shutter's opening and closing. A
// layer with effects is placed once: its effects draw its motion themselves.
size_t LayerPlacements(const Composition& comp, const Layer& layer, const FrameGeometry& geometry, double seconds,
                       std::array<PF_FloatMatrix, 2>& out) {
  // The world is always the one drawn at `seconds`; only the transform's time t changes.
  const auto at = [&](double t) { return WorldToCompMatrix(geometry, comp, layer, seconds, t); };
  // One placement, unless the composition and the layer both use motion blur, the layer has no
  // effects and the shutter angle is positive.
  if (!(comp.motion_blur && layer.motion_blur && layer.effects.empty()) || comp.shutter_angle <= 0.0) {
    out[0] = at(seconds);
    return 1;
  }
  const double frame_seconds = 1.0 / CompFrameRate(comp);
  // At 24 fps with phase −90 and angle 180, the shutter opens at t − 0.0104 s and closes 0.0208 s
  // later.
  const double open = seconds + comp.shutter_phase / 360.0 * frame_seconds;
  out[0] = at(open);
  out[1] = at(open + comp.shutter_angle / 360.0 * frame_seconds);
  return 2;
}

// The target's input, rendered by this thread.
LayerImage RenderInputAlone(Host& host, const HostTarget& target, double scale_x, double scale_y) {
  // The fresh render has no kept layer and default options, so failures inside precompositions are
  // only collected, and are checked after the loop.
  CompRender render;
  render.scale_x = scale_x;
  render.scale_y = scale_y;
  LayerImage image = RenderLayerSource(host, render, *target.comp, *target.layer, target.comp_time);
  // Effects run until the target instance is reached; with no instance, or one not on the layer,
  // all of them run.
  for (EffectInstance& effect : target.layer->effects) {
    if (&effect == target.effect) break;
    EffectOutcome outcome =
        ApplyEffect(host, render, HostTarget{target.comp, target.layer, &effect, target.comp_time}, image);
    if (outcome.err != PF_Err_NONE) {
      throw FrameError("an effect before the instance failed (error " + std::to_string(outcome.err) + ")");
    }
    image = std::move(outcome.output);
  }
  if (render.err != PF_Err_NONE) throw FrameError("an effect inside the layer's precomposition failed");
  return image;
}

} // namespace

std::unique_ptr<WorldBuffer> NewFrameWorld(const Host& host, A_long width, A_long height, const char* what) {
  if (!WorldSizeAllowed(width, height, host.max_world_pixels)) {
    throw FrameError(std::string(what) + " is too large: " + std::to_string(width) + " x " + std::to_string(height));
  }
  return std::make_unique<WorldBuffer>(width, height, WorldFormat::kArgb8);
}

double DownsampleFactor(const PF_RationalScale& s) {
  // A zero or negative numerator, or a zero denominator, is rejected.
  if (s.num <= 0 || s.den == 0) throw FrameError("a downsample factor must be positive");
  return double(s.num) / double(s.den);
}

std::unique_ptr<WorldBuffer> RenderComposition(Host& host, CompRender& render, Composition& comp,
                                               const A_Time& comp_time) {
  std::unique_ptr<WorldBuffer> frame = NewCompFrame(host, comp, render.scale_x, render.scale_y);
  const PF_EffectWorld frame_world = frame->View();
  const double seconds = Seconds(comp_time);
  // The last layer is composited first, so earlier layers land on top.
  for (auto it = comp.layers.rbegin(); it != comp.layers.rend(); ++it) {
    Layer& layer = *it;
    // Null and hidden layers are skipped before their sources are rendered.
    if (layer.type == LayerType::kNull || !layer.Shows(seconds)) continue;
    LayerImage image = RenderLayerSource(host, render, comp, layer, comp_time);
    bool failed = false;
    const bool kept = &layer == render.kept_layer;
    for (EffectInstance& effect : layer.effects) {
      EffectOutcome outcome = ApplyEffect(host, render, HostTarget{&comp, &layer, &effect, comp_time}, image);
      // The output replaces the image even on failure, so the kept layer ends with the failing
      // effect's output.
      image = std::move(outcome.output);
      // These are overwritten by each effect, so the last effect that ran leaves its values.
      if (kept) {
        render.out_flags = outcome.out_flags;
        render.times = outcome.times;
      }
      if (outcome.err != PF_Err_NONE) {
        KeepFirstFailure(render, outcome.err, outcome.return_msg, outcome.out_flags);
        failed = true;
        break;
      }
    }
    // A failed layer is left out of the frame, but a kept layer's world is still stored below.
    if (!failed) {
      std::array<PF_FloatMatrix, 2> placements{};
      const size_t count = LayerPlacements(comp, layer, image.geometry, seconds, placements);
      CompositeLayerInto(host, image.world->View(), std::span(placements.data(), count), OpacityAt(layer, seconds),
                         layer.blend_mode, frame_world);
    }
    // A kept layer without effects stores its source world.
    if (kept) {
      render.geometry = image.geometry;
      render.layer_output = std::move(image.world);
    }
  }
  return frame;
}

LayerImage RenderEffectInput(Host& host, const HostTarget& target, double scale_x, double scale_y) {
  // The key subject is the instance, or the layer when there is none; quality and field are keyed
  // as 0.
  const void* subject = target.effect != nullptr ? static_cast<const void*>(target.effect) : target.layer;
  const SharedRenderKey key = MakeSharedRenderKey(subject, target.comp_time, scale_x, scale_y, 0, 0);
  const std::string what =
      "input of the layer " + QuotedText(target.layer->name) + " at " + SecondsText(Seconds(target.comp_time));
  return RenderShared(host, key, what,
                      [&] {
                        SharedImage shared;
                        shared.image = RenderInputAlone(host, target, scale_x, scale_y);
                        return shared;
                      })
      .image;
}

} // namespace minihost
