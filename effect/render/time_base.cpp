/*
 * Turns the frame's composition times and the in_data shutter fields into the render's time base,
 * with each result saturated into the 32-bit time range by TruncateTime. ComputeTimeBase derives
 * the frame length first, because the shutter and delay lengths are scaled from it.
 * TimeScaleFactor picks how much finer a time scale the render may ask the host for.
 */
#include "render/time_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ravelline {

A_long TruncateTime(double value) {
  // NaN fails both limit comparisons below, so it needs its own test.
  if (std::isnan(value)) return 0;
  constexpr double kMax = double(std::numeric_limits<A_long>::max());
  constexpr double kMin = double(std::numeric_limits<A_long>::min());
  // Values at or beyond a limit return the limit and never reach the integer cast, which could not
  // hold them.
  if (value >= kMax) return std::numeric_limits<A_long>::max();
  if (value <= kMin) return std::numeric_limits<A_long>::min();
  return A_long(std::trunc(value));
}

namespace {

// Shutter length or phase in composition units: the in_data field times the
// layer's time step as a fraction of a frame, then scaled to composition units
// in single precision, as the host's own arithmetic does.
A_long ShutterTicks(PF_Fixed fraction, const TimeBaseInputs& in, A_long frame_ticks) {
  const double layer_ticks = std::trunc(double(fraction) * double(in.local_time_step) * 1.52587890625e-5);
  // Only reached with a nonzero time_step (ComputeTimeBase checks it), so k is finite.
  const float k = 1.0f / float(in.time_step);
  const float ticks = float(layer_ticks) * k * float(frame_ticks);
  return TruncateTime(double(ticks));
}

A_long SaturatingAdd(A_long a, A_long b) { return TruncateTime(double(a) + double(b)); }

} // namespace

RenderTimeBase ComputeTimeBase(const TimeBaseInputs& in) {
  RenderTimeBase t;
  // next_frame_time may pass 32 bits, so the difference is taken in double and saturated. For
  // example, frame_time 1000 and next 1100 give frame_ticks 100.
  t.frame_ticks = TruncateTime(double(in.next_frame_time) - double(in.frame_time));
  // With time_step 0 both shutter values stay 0, so base and reference both equal frame_time.
  if (in.time_step != 0) {
    t.shutter_span = ShutterTicks(in.shutter_angle, in, t.frame_ticks);
    t.shutter_open = ShutterTicks(in.shutter_phase, in, t.frame_ticks);
  }
  // frame_ticks passes through float first. delay_frames 0.5 with 100 frame ticks gives
  // delay_ticks 50.
  t.delay_ticks = in.delay_frames * double(float(t.frame_ticks));
  t.base = SaturatingAdd(in.frame_time, t.shutter_open);
  t.reference = SaturatingAdd(in.frame_time, t.shutter_span);
  return t;
}

A_long TimeScaleFactor(int64_t frame_ticks, A_u_long scale, std::initializer_list<int64_t> times) {
  const int64_t ticks = frame_ticks < 0 ? -frame_ticks : frame_ticks;
  if (ticks == 0 || ticks >= kFineFrameTicks || scale == 0) return 1;
  constexpr int64_t kMax = std::numeric_limits<A_long>::max();
  // Ceiling division: a frame of 30 ticks gives factor 4, so it spans 120 ticks, at least
  // kFineFrameTicks.
  int64_t factor = (kFineFrameTicks + ticks - 1) / ticks;
  factor = std::min(factor, kMax / int64_t(scale));
  for (const int64_t time : times) {
    const int64_t magnitude = time < 0 ? -time : time;
    // A time beyond the 32-bit range makes this quotient 0, and the floor of 1 below then keeps
    // the host's scale.
    if (magnitude > 0) factor = std::min(factor, kMax / magnitude);
  }
  return A_long(std::max<int64_t>(factor, 1));
}

} // namespace ravelline
