#include "render/render_frame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "host/first_error.h"
#include "host/host_handle.h"
#include "host/suite_cache.h"
#include "params/param_ids.h"
#include "render/pixel_ops.h"
#include "render/render_context.h"
#include "render/render_settings.h"
#include "render/time_base.h"
#include "render/unit_compositing.h"
#include "render/unit_range.h"
#include "render/unit_state.h"
#include "text/motion_blur_query.h"
#include "text/text_units.h"
#include "text/unit_order.h"

namespace ravelline {
namespace {

using StreamDispose = std::function<A_Err(AEGP_StreamRefH)>;

// The layer's position and scale from its decomposed layer-to-world matrix at
// composition time `time`.
PF_Err SampleTransform(HostSuiteCache& suites, AEGP_LayerH layer, A_Time time, LayerSample& out) {
  A_Matrix4 matrix{};
  PF_Err err = suites.LayerSuite13()->AEGP_GetLayerToWorldXform(layer, &time, &matrix);
  if (err == PF_Err_NONE) {
    A_FloatPoint3 shear{};
    A_FloatPoint3 rotation{};
    err = suites.MathSuite1()->AEGP_MatrixDecompose4(&matrix, &out.position, &out.scale, &shear, &rotation);
  }
  return err;
}

// The layer's anchor point at composition time `time`.
PF_Err SampleAnchor(HostSuiteCache& suites, AEGP_LayerH layer, A_Time time, LayerSample& out) {
  AEGP_StreamVal2 anchor{};
  const PF_Err err = suites.StreamSuite9()->AEGP_GetLayerStreamValue(
      layer, AEGP_LayerStream_ANCHORPOINT, AEGP_LTimeMode_CompTime, &time, false, &anchor, nullptr);
  out.anchor = anchor.three_d;
  return err;
}

// The transform, then the anchor point, at `time`: how the reference and the
// unit times are sampled.
PF_Err SampleLayer(HostSuiteCache& suites, AEGP_LayerH layer, A_Time time, LayerSample& out) {
  PF_Err err = SampleTransform(suites, layer, time, out);
  if (err == PF_Err_NONE) err = SampleAnchor(suites, layer, time, out);
  return err;
}

// The anchor point, then the transform, at `time`: how the motion-blur walk
// samples the shutter-close and the unit times.
PF_Err SampleLayerAnchorFirst(HostSuiteCache& suites, AEGP_LayerH layer, A_Time time, LayerSample& out) {
  PF_Err err = SampleAnchor(suites, layer, time, out);
  if (err == PF_Err_NONE) err = SampleTransform(suites, layer, time, out);
  return err;
}

// The values of OPACITY, BLUR and HUE_SHIFT at composition time `time`, asked
// for in that order; then every value record obtained is disposed.
PF_Err SampleStreams(HostSuiteCache& suites, const std::array<AEGP_StreamRefH, 3>& streams, A_Time time,
                     std::array<double, 3>& values) {
  std::array<AEGP_StreamValue2, 3> records{};
  std::array<bool, 3> obtained{};
  PF_Err err = PF_Err_NONE;
  for (size_t k = 0; k < streams.size() && err == PF_Err_NONE; ++k) {
    err = suites.StreamSuite8()->AEGP_GetNewStreamValue(0, streams[k], AEGP_LTimeMode_CompTime, &time, false,
                                                        &records[k]);
    obtained[k] = err == PF_Err_NONE || records[k].streamH != nullptr;
    if (err == PF_Err_NONE) values[k] = records[k].val.one_d;
  }
  for (size_t k = 0; k < records.size(); ++k) {
    if (obtained[k]) KeepFirstError(err, suites.StreamSuite9()->AEGP_DisposeStreamValue(&records[k]));
  }
  return err;
}

// The frame's layer time in the host's time scale refined by `factor`, and
// its composition time and the composition time one time step later, each
// converted by the host (which answers in the scale it is asked in).
struct FrameStep {
  A_Time layer_time{};
  A_Time frame_time{};
  int64_t next_frame_time = 0; // may pass the 32-bit range
};

PF_Err ConvertFrameStep(HostSuiteCache& suites, AEGP_LayerH layer, const PF_InData& in_data, A_long factor,
                        FrameStep& out) {
  const A_u_long scale = in_data.time_scale * A_u_long(factor);
  const A_Time layer_time{A_long(int64_t(in_data.current_time) * factor), scale};
  const A_Time next_layer_time{A_long((int64_t(in_data.current_time) + in_data.time_step) * factor), scale};
  A_Time frame_time{};
  A_Time next_time{};
  A_Time step_start{};
  const auto* layer_suite = suites.LayerSuite14();
  PF_Err err = layer_suite->AEGP_ConvertLayerToCompTime(layer, &layer_time, &frame_time);
  if (err == PF_Err_NONE) err = layer_suite->AEGP_ConvertLayerToCompTime(layer, &next_layer_time, &next_time);
  if (err == PF_Err_NONE) err = layer_suite->AEGP_ConvertLayerToCompTime(layer, &layer_time, &step_start);
  out.layer_time = layer_time;
  out.frame_time = frame_time;
  out.next_frame_time = int64_t(frame_time.value) + (int64_t(next_time.value) - int64_t(step_start.value));
  return err;
}

std::vector<A_long> UnitIndices(const std::vector<TextUnit>& units) {
  std::vector<A_long> indices;
  indices.reserve(units.size());
  for (const TextUnit& unit : units) indices.push_back(unit.index);
  return indices;
}

// The units in [range.first, range.last) are permuted by the order modifier
// and written back over the same positions. They are moved out and back
// rather than copied: every one of them returns to `units`.
PF_Err OrderRange(std::vector<TextUnit>& units, UnitRange range, const RenderSettings& settings) {
  if (range.first >= range.last) return PF_Err_NONE;
  std::vector<TextUnit> selected;
  selected.reserve(size_t(range.last - range.first));
  for (A_long i = range.first; i < range.last; ++i) selected.push_back(std::move(units.at(size_t(i))));
  const PF_Err err =
      OrderTextUnits(selected, settings.order_modifier, int32_t(selected.size()), uint32_t(settings.random_seed));
  for (size_t i = 0; i < selected.size(); ++i) units.at(size_t(range.first) + i) = std::move(selected[i]);
  return err;
}

} // namespace

PF_Err RenderFrame(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output) {
  HostSuiteCache suites(in_data->pica_basicP);
  if (output->data == nullptr) return PF_Err_NONE;
  RenderSettings settings = ReadRenderSettings(params, in_data);
  const double dsx = DownsampleFactor(in_data->downsample_x);
  const double dsy = DownsampleFactor(in_data->downsample_y);
  const double corner_x = in_data->pre_effect_source_origin_x;
  const double corner_y = in_data->pre_effect_source_origin_y;
  PF_Err err = in_data->utils->fill(in_data->effect_ref, nullptr, nullptr, output);

  // Only a text layer is redrawn; anything else leaves the frame transparent.
  AEGP_LayerH layer = nullptr;
  AEGP_ObjectType type = AEGP_ObjectType_NONE;
  if (err == PF_Err_NONE) err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
  if (err == PF_Err_NONE) err = suites.LayerSuite11()->AEGP_GetLayerObjectType(layer, &type);
  if (err != PF_Err_NONE || type != AEGP_ObjectType_TEXT) return err;

  const PF_LayerDef& input = params[INPUT_LAYER]->u.ld;
  if (settings.auto_detect_fill && input.width != 0 && input.height != 0) {
    // The last non-transparent input pixel in row-major order gives the colour.
    FillColorDetection detection;
    detection.color = settings.fill_color;
    err = suites.Iterate8Suite1()->iterate(in_data, 0, input.height, &params[INPUT_LAYER]->u.ld, nullptr, &detection,
                                           DetectFillColor, output);
    settings.fill_color = detection.color;
  }

  bool motion_blur = false;
  if (err == PF_Err_NONE) err = IsMotionBlurActive(in_data, motion_blur);

  // Time base: the frame's composition time and the composition units of one
  // step. Where a frame is only a few ticks (one tick a frame is common), the
  // host is asked again at a finer scale, so that the shutter and delays of a
  // fraction of a frame are not truncated away.
  FrameStep step;
  if (err == PF_Err_NONE) err = ConvertFrameStep(suites, layer, *in_data, 1, step);
  const A_long factor =
      err == PF_Err_NONE
          ? TimeScaleFactor(step.next_frame_time - step.frame_time.value, in_data->time_scale,
                            {in_data->current_time, int64_t(in_data->current_time) + in_data->time_step,
                             in_data->time_step, in_data->local_time_step, step.frame_time.value, step.next_frame_time})
          : 1;
  if (err == PF_Err_NONE && factor > 1) err = ConvertFrameStep(suites, layer, *in_data, factor, step);
  TimeBaseInputs time_inputs;
  time_inputs.frame_time = step.frame_time.value;
  time_inputs.next_frame_time = step.next_frame_time;
  time_inputs.shutter_angle = in_data->shutter_angle;
  time_inputs.shutter_phase = in_data->shutter_phase;
  time_inputs.local_time_step = A_long(int64_t(in_data->local_time_step) * factor);
  time_inputs.time_step = A_long(int64_t(in_data->time_step) * factor);
  time_inputs.delay_frames = settings.delay_frames;
  const RenderTimeBase times = ComputeTimeBase(time_inputs);
  const A_Time layer_time = step.layer_time;
  const A_u_long scale = step.frame_time.scale;

  // Reference sample, taken where the text is read.
  LayerSample reference;
  if (err == PF_Err_NONE) err = SampleLayer(suites, layer, A_Time{times.reference, scale}, reference);
  const double threshold_x = settings.threshold_x * reference.scale.x;
  const double threshold_y = settings.threshold_y * reference.scale.y;

  std::vector<TextUnit> units;
  if (err == PF_Err_NONE) {
    err = BuildTextUnits(in_data, layer, A_Time{times.reference, scale}, settings.delay_mode, threshold_x, threshold_y,
                         settings.tracking, settings.tracking_align, units);
  }
  const int n = int(units.size());
  const UnitRange range = SelectUnitRange(settings.range_start, settings.range_end, n);
  KeepFirstError(err, OrderRange(units, range, settings));
  if (err != PF_Err_NONE) return err;

  // The effect's own animated values at every unit's time.
  const auto* interface_suite = suites.PFInterfaceSuite1();
  const auto* effect_suite = suites.EffectSuite3();
  const auto* stream_suite = suites.StreamSuite9();
  auto effect = MakeHostHandle<AEGP_EffectRefH>(
      [effect_suite](AEGP_EffectRefH h) { return effect_suite->AEGP_DisposeEffect(h); });
  const StreamDispose dispose_stream = [stream_suite](AEGP_StreamRefH h) {
    return stream_suite->AEGP_DisposeStream(h);
  };
  auto opacity = HostHandle<AEGP_StreamRefH, StreamDispose>(dispose_stream);
  auto blur = HostHandle<AEGP_StreamRefH, StreamDispose>(dispose_stream);
  auto hue = HostHandle<AEGP_StreamRefH, StreamDispose>(dispose_stream);
  err = interface_suite->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, effect.out());
  // A null effect reference stops the render: no stream is asked of it.
  if (err == PF_Err_NONE && effect) {
    err = stream_suite->AEGP_GetNewEffectStreamByIndex(0, effect.get(), OPACITY, opacity.out());
  }
  if (err == PF_Err_NONE && effect) {
    err = stream_suite->AEGP_GetNewEffectStreamByIndex(0, effect.get(), BLUR, blur.out());
  }
  if (err == PF_Err_NONE && effect) {
    err = stream_suite->AEGP_GetNewEffectStreamByIndex(0, effect.get(), HUE_SHIFT, hue.out());
  }
  const bool streams_ready = effect && opacity && blur && hue;

  const std::vector<A_long> indices = UnitIndices(units);
  const std::vector<A_long> unit_times = UnitTimes(indices, range, times.base, times.delay_ticks);
  const bool guide = GuideShown(settings);
  for (int p = 0; p < n && err == PF_Err_NONE && streams_ready; ++p) {
    if (UnitTakesBase(indices, range, size_t(p))) {
      // A unit that shows the base time has the frame's composition time
      // converted afresh; within one render the host answers as it did above,
      // so the unit times computed from the first conversion stand.
      A_Time converted{};
      err = suites.LayerSuite14()->AEGP_ConvertLayerToCompTime(layer, &layer_time, &converted);
    }
    const A_Time time{unit_times[size_t(p)], scale};
    LayerSample sample;
    if (err == PF_Err_NONE) err = SampleLayer(suites, layer, time, sample);
    std::array<double, 3> values{}; // OPACITY, BLUR, HUE_SHIFT
    if (err == PF_Err_NONE) err = SampleStreams(suites, {opacity.get(), blur.get(), hue.get()}, time, values);
    if (err != PF_Err_NONE) break;
    UnitRenderState& state = units.at(size_t(p)).state;
    FillTransformState(reference, sample, dsx, dsy, state);
    ShiftIntoWorld(corner_x, corner_y, state);
    state.opacity = guide ? 255.0 : OpacityFromPercent(values[0]);
    state.blur = guide ? 0.0 : values[1] * dsx;
    state.hue_shift = guide ? 0.0 : values[2];
  }
  KeepFirstError(err, effect.Release());
  KeepFirstError(err, opacity.Release());
  KeepFirstError(err, blur.Release());
  KeepFirstError(err, hue.Release());
  if (err != PF_Err_NONE || !streams_ready) return err;

  // Motion blur: the layer at each unit's shutter-close time.
  if (motion_blur) {
    const std::vector<A_long> close_times =
        UnitCloseTimes(indices, range, times.base, times.delay_ticks, times.shutter_span);
    for (int p = 0; p < n && err == PF_Err_NONE; ++p) {
      LayerSample at_close;
      LayerSample at_open;
      err = SampleLayerAnchorFirst(suites, layer, A_Time{close_times[size_t(p)], scale}, at_close);
      if (err == PF_Err_NONE) {
        err = SampleLayerAnchorFirst(suites, layer, A_Time{unit_times[size_t(p)], scale}, at_open);
      }
      if (err == PF_Err_NONE) {
        UnitRenderState& motion = units.at(size_t(p)).motion_state;
        FillTransformState(at_close, at_open, dsx, dsy, motion);
        ShiftIntoWorld(corner_x, corner_y, motion);
      }
    }
    if (err != PF_Err_NONE) return err;
  }

  if (guide) {
    const PF_Pixel grey{255, 128, 128, 128};
    err = in_data->utils->fill(in_data->effect_ref, &grey, nullptr, output);
  }

  RenderContext context{in_data, out_data,    params,     output,      suites,           settings,
                        units,   range.first, range.last, motion_blur, reference.scale.x};
  for (int p = 0; p < n && err == PF_Err_NONE; ++p) {
    const TextUnit& unit = units.at(size_t(p));
    // A layer scale of 0 or a non-finite one degenerates the unit's matrices:
    // that unit is left out, the rest of the frame renders.
    if (!HasUsableScale(unit.state) || (motion_blur && !HasUsableScale(unit.motion_state))) continue;
    bool stop = false;
    err = CompositeUnit(context, p, stop);
    if (stop) break;
  }
  return err;
}

} // namespace ravelline
