/*
 * Fills in the times that a frame's command carries. FrameTimesAt derives the layer time, the
 * ticks per frame, the duration and the shutter from the composition and the layer. The project
 * overload first turns a frame number into a composition time. WriteFrameTimes then copies the
 * result into PF_InData.
 */
#include "minihost/render/frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "minihost/time_base.h"

namespace minihost {

// Rounds to the nearest 16.16 unit: 180 degrees gives 0.5 * 65536 = 32768, and 90 degrees gives
// 16384.
PF_Fixed FrameFraction(double degrees) { return PF_Fixed(std::lround(degrees / 360.0 * 65536.0)); }

FrameTimes FrameTimesAt(const Composition& comp, const Layer& layer, const A_Time& comp_time, int frame) {
  FrameTimes t;
  t.frame = frame;
  t.comp_time = comp_time;
  t.layer_time = LayerTimeAt(comp, layer, comp_time);
  t.time_step = LayerTimeBaseOf(comp, layer).time_step;
  // The layer lasts the whole composition: its duration, counted in its own
  // ticks, is positive whichever way its time runs.
  const int64_t duration = int64_t(FrameCount(comp)) * std::abs(int64_t(t.time_step));
  // The product is computed in 64 bits and clamped, so a long composition with a large step
  // saturates at the largest A_long instead of wrapping.
  t.total_time = A_long(std::min<int64_t>(duration, std::numeric_limits<A_long>::max()));
  // Both switches must be on; otherwise shutter_angle and shutter_phase keep their default of 0.
  if (comp.motion_blur && layer.motion_blur) {
    t.shutter_angle = FrameFraction(comp.shutter_angle);
    t.shutter_phase = FrameFraction(comp.shutter_phase);
  }
  return t;
}

FrameTimes FrameTimesAt(const Project& project, int frame) {
  return FrameTimesAt(project.comp, project.layer(), CompTimeOfFrame(project.comp, frame), frame);
}

void WriteFrameTimes(const FrameTimes& times, PF_InData& in_data) {
  in_data.current_time = times.layer_time.value;
  in_data.time_scale = times.layer_time.scale;
  in_data.time_step = times.time_step;
  // local_time_step repeats time_step, sign included, so a reversed layer is negative in both.
  in_data.local_time_step = times.time_step;
  in_data.total_time = times.total_time;
  in_data.shutter_angle = times.shutter_angle;
  in_data.shutter_phase = times.shutter_phase;
}

} // namespace minihost
