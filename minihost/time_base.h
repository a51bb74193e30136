// How the host counts time. Composition times are A_Time values in the
// composition's scale: an integral frame rate r counts 100 r ticks a second
// (100 ticks a frame, fine enough for a motion-blur shutter of a few degrees);
// any other rate counts round(1000 r) ticks a second, 1000 a frame.
// Layer times use the same scale: layer = (comp - in_point) / time_stretch.
#pragma once

#include "minihost/project.h"
#include "pf_basic.h"

namespace minihost {

struct TimeBase {
  A_u_long scale = 3000;    // ticks per second
  A_long frame_ticks = 100; // composition ticks per frame
};

TimeBase CompTimeBase(const Composition& comp);
double Seconds(const A_Time& t);
A_Time CompTimeOfFrame(const Composition& comp, int frame);
A_Time CompToLayerTime(const Layer& layer, const A_Time& comp_time);
A_Time LayerToCompTime(const Layer& layer, const A_Time& layer_time);
// Layer ticks per frame; positive also for a layer whose time runs backwards.
A_long LayerTimeStep(const Composition& comp, const Layer& layer);
int FrameCount(const Composition& comp);

} // namespace minihost
