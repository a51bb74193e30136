// The times a command for frame N carries in PF_InData: the layer time of the
// frame in the layer's time scale (minihost/time_base.h), the layer ticks per
// frame (negative for a layer whose time runs backwards, in time_step and
// local_time_step alike), the layer's duration, and the shutter as 16.16
// fractions of a frame.
//
// The shutter reaches the module only when motion blur is on for both the
// layer and the composition; otherwise both fields are 0, as the module then
// has no shutter to honour.
#pragma once

#include "minihost/project.h"
#include "pf_effect.h"

namespace minihost {

struct FrameTimes {
  int frame = 0;
  A_Time comp_time{0, 1};     // the frame's composition time
  A_Time layer_time{0, 1};    // the layer's time at that moment (current_time, time_scale)
  A_long time_step = 1;       // layer ticks per frame, negative for a reversed layer
  A_long total_time = 0;      // the layer's duration in layer ticks (it lasts the composition)
  PF_Fixed shutter_angle = 0; // angle / 360, 16.16
  PF_Fixed shutter_phase = 0; // phase / 360, 16.16
};

// The times of `layer` of `comp` at `comp_time` (in the composition's time
// base); `frame` is only recorded.
FrameTimes FrameTimesAt(const Composition& comp, const Layer& layer, const A_Time& comp_time, int frame = 0);
// The same for the single-layer scene's layer at frame `frame`.
FrameTimes FrameTimesAt(const Project& project, int frame);
// Degrees of a frame as a 16.16 fraction of a frame (360 degrees = 1.0).
PF_Fixed FrameFraction(double degrees);

// current_time, time_step, local_time_step, total_time, time_scale and the shutter.
void WriteFrameTimes(const FrameTimes& times, PF_InData& in_data);

} // namespace minihost
