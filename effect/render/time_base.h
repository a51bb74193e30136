// The time base of one render: how far apart frames, shutter and unit delays
// lie in composition time units. Only time values are computed with; every
// derived time keeps the scale of the host's conversion, which the render may
// have asked at a finer scale than its layer's (TimeScaleFactor).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "pf_basic.h"

namespace ravelline {

struct RenderTimeBase {
  A_long frame_ticks = 0;  // composition time units per host time step
  A_long shutter_span = 0; // motion-blur shutter length
  A_long shutter_open = 0; // motion-blur shutter phase
  double delay_ticks = 0;  // delay from one unit to the next
  A_long base = 0;         // B: the time of an undelayed unit
  A_long reference = 0;    // R: when the text and the reference transform are read
};

struct TimeBaseInputs {
  A_long frame_time = 0;       // F, the composition time of the frame
  int64_t next_frame_time = 0; // composition time one time step later (may pass the 32-bit range)
  PF_Fixed shutter_angle = 0;  // in_data fields
  PF_Fixed shutter_phase = 0;
  A_long local_time_step = 0;
  A_long time_step = 0;
  double delay_frames = 0;
};

RenderTimeBase ComputeTimeBase(const TimeBaseInputs& in);

// A frame spans at least this many composition ticks in the scale the render
// computes in, so that a shutter of a few degrees and a delay of a fraction of
// a frame are not truncated away.
constexpr A_long kFineFrameTicks = 100;

// The whole factor by which the render refines the time scale that the host
// handed it: 1 when a frame of `frame_ticks` composition ticks is fine enough,
// else the smallest factor that makes it span kFineFrameTicks, cut down so
// that the refined scale and every one of `times` stay within 32 bits (1 when
// no larger factor fits). The host's time calls take any scale, so the render
// may ask them at the refined one.
A_long TimeScaleFactor(int64_t frame_ticks, A_u_long scale, std::initializer_list<int64_t> times);

// A 64-bit float truncated toward zero into the 32-bit time range; values
// outside it (and NaN, as 0) saturate rather than overflow.
A_long TruncateTime(double value);

} // namespace ravelline
