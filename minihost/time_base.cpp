/*
 * Converts between frames, seconds and A_Time ticks in a composition's time base, and between
 * composition and layer time, keeping every result in the 32-bit tick range. CompTimeBase uses the
 * composition's own base or one derived from its frame rate. LayerTimeBaseOf refines that scale
 * for a stretched layer. LayerTimeAt first re-expresses a composition time in the finer scale,
 * then applies in-point and stretch through CompToLayerTime. Every tick count passes through
 * SaturatedTicks, so out-of-range times clamp instead of wrapping.
 */
#include "minihost/time_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace minihost {
namespace {

constexpr int64_t kMaxTicks = std::numeric_limits<A_long>::max();

A_long SaturatedTicks(int64_t ticks) {
  return A_long(std::clamp<int64_t>(ticks, std::numeric_limits<A_long>::min(), kMaxTicks));
}

// A time computed in doubles, rounded to whole ticks and held to the 32-bit
// range: a layer far from its in-point, or stretched far, saturates rather
// than wrapping round.
A_long SaturatedTicks(double ticks) {
  // NaN maps to 0, and clamping in doubles before llround keeps the rounded value inside A_long.
  if (std::isnan(ticks)) return 0;
  return A_long(std::llround(std::clamp(ticks, double(std::numeric_limits<A_long>::min()), double(kMaxTicks))));
}

// A zero stretch counts as 1, so the divisions below never divide by zero.
double StretchOf(const Layer& layer) { return layer.time_stretch != 0 ? layer.time_stretch : 1.0; }

} // namespace

TimeBase DefaultTimeBase(double frame_rate) {
  const double rate = frame_rate > 0 ? frame_rate : 30.0;
  // Example: 30 fps gives 3000 ticks a second and 100 a frame. 29.97 is not integral and gives
  // 29970 ticks a second and 1000 a frame.
  if (std::abs(rate - std::round(rate)) < 1e-9) return TimeBase{A_u_long(std::lround(rate)) * 100, 100};
  return TimeBase{A_u_long(std::lround(rate * 1000.0)), 1000};
}

TimeBase CompTimeBase(const Composition& comp) { return comp.time_base.value_or(DefaultTimeBase(comp.frame_rate)); }

double CompFrameRate(const Composition& comp) {
  if (comp.time_base) return double(comp.time_base->scale) / double(comp.time_base->frame_ticks);
  return comp.frame_rate;
}

double Seconds(const A_Time& t) { return t.scale == 0 ? 0.0 : double(t.value) / double(t.scale); }

A_Time CompTimeOfFrame(const Composition& comp, int frame) {
  const TimeBase base = CompTimeBase(comp);
  return A_Time{SaturatedTicks(int64_t(frame) * base.frame_ticks), base.scale};
}

A_Time CompToLayerTime(const Layer& layer, const A_Time& comp_time) {
  const double in_ticks = layer.in_point * double(comp_time.scale);
  // Example: with scale 3000, in_point 1 s, comp value 6000 and stretch 2, the layer time is (6000
  // - 3000) / 2 = 1500 ticks.
  return A_Time{SaturatedTicks((double(comp_time.value) - in_ticks) / StretchOf(layer)), comp_time.scale};
}

A_Time LayerToCompTime(const Layer& layer, const A_Time& layer_time) {
  const double in_ticks = layer.in_point * double(layer_time.scale);
  return A_Time{SaturatedTicks(in_ticks + double(layer_time.value) * StretchOf(layer)), layer_time.scale};
}

LayerTimeBase LayerTimeBaseOf(const Composition& comp, const Layer& layer) {
  const TimeBase base = CompTimeBase(comp);
  const double stretch = StretchOf(layer);
  const A_long direction = stretch < 0 ? -1 : 1;
  const int64_t frames = std::max(1, FrameCount(comp));
  for (A_long factor = 1; factor <= kMaxLayerScaleFactor; ++factor) {
    // The scale only grows with the factor, so once it leaves 32 bits no later factor can fit.
    if (int64_t(base.scale) * factor > kMaxTicks) break;
    const double step = double(base.frame_ticks) * double(factor) / std::abs(stretch);
    const double whole = std::round(step);
    // Example: one tick a frame with stretch 2 gives a step of 0.5 at factor 1, which is skipped,
    // and a step of 1 at factor 2. The scale therefore doubles and a frame is one layer tick.
    if (whole < 1 || std::abs(step - whole) > 1e-9 * whole) continue;
    if (whole * double(frames) > double(kMaxTicks)) break;
    return LayerTimeBase{base.scale * A_u_long(factor), factor, direction * A_long(whole)};
  }
  const A_long step = SaturatedTicks(double(base.frame_ticks) / std::abs(stretch));
  return LayerTimeBase{base.scale, 1, direction * std::max<A_long>(step, 1)};
}

A_Time LayerTimeOfFrame(const Composition& comp, const Layer& layer, int frame) {
  return LayerTimeAt(comp, layer, CompTimeOfFrame(comp, frame));
}

A_Time LayerTimeAt(const Composition& comp, const Layer& layer, const A_Time& comp_time) {
  const LayerTimeBase layer_base = LayerTimeBaseOf(comp, layer);
  // comp_time must be in the composition's scale. Multiplying by the factor names the same instant
  // in the layer's finer ticks. Example: 30 ticks at 30/1 with factor 2 becomes 60 ticks at scale
  // 60.
  const A_Time fine{SaturatedTicks(int64_t(comp_time.value) * layer_base.factor), layer_base.scale};
  return CompToLayerTime(layer, fine);
}

A_Time CompTimeOfSeconds(const Composition& comp, double seconds) {
  const TimeBase base = CompTimeBase(comp);
  return A_Time{SaturatedTicks(seconds * double(base.scale)), base.scale};
}

int FrameCount(const Composition& comp) {
  // The 1e-9 keeps a product that lands just under a whole number from losing a frame; 299.9999999
  // still counts 300.
  return std::max(0, int(std::floor(comp.duration * CompFrameRate(comp) + 1e-9)));
}

int64_t CompEndTicks(const Composition& comp) {
  return int64_t(FrameCount(comp)) * int64_t(CompTimeBase(comp).frame_ticks);
}

} // namespace minihost
