// How the host counts time.
//
// Composition times are A_Time values in the composition's time base
// (minihost/project.h): `scale` ticks a second, a frame every `frame_ticks`.
// A composition without a time base of its own gets today's: an integral
// frame rate r counts 100 r ticks a second (100 ticks a frame, fine enough for
// a motion-blur shutter of a few degrees); any other rate counts round(1000 r)
// ticks a second, 1000 a frame. Real compositions often count one tick a
// frame (30/1) or NTSC's 30000/1001.
//
// Layer times: layer = (comp - in_point) / time_stretch. A layer counts in its
// own scale, the composition's refined by a whole factor so that a frame is a
// whole number of layer ticks (a layer stretched to 200 % at one tick a frame
// counts two ticks a frame at twice the scale). Its time step is negative
// when its time runs backwards.
//
// The conversions take a time in any scale and answer in the scale they were
// given, as the host's time calls do: a module may ask at a finer scale than
// the composition's.
#pragma once

#include <cstdint>

#include "minihost/project.h"
#include "pf_basic.h"

namespace minihost {

// Today's time base of a frame rate.
TimeBase DefaultTimeBase(double frame_rate);
// The composition's time base: its own, or the default of its frame rate.
TimeBase CompTimeBase(const Composition& comp);
// Frames a second: the time base's rate when the composition has one.
double CompFrameRate(const Composition& comp);
double Seconds(const A_Time& t);
// The start of `frame` in the composition's time base (saturated to 32 bits).
A_Time CompTimeOfFrame(const Composition& comp, int frame);
// Both keep the scale of the time they are given.
A_Time CompToLayerTime(const Layer& layer, const A_Time& comp_time);
A_Time LayerToCompTime(const Layer& layer, const A_Time& layer_time);

struct LayerTimeBase {
  A_u_long scale = 3000;  // layer ticks a second: the composition's scale times `factor`
  A_long factor = 1;      // the refinement of the composition's scale
  A_long time_step = 100; // layer ticks a frame; negative for a layer whose time runs backwards
};

// The smallest factor up to kMaxLayerScaleFactor that makes a frame a whole
// number of layer ticks and keeps the scale and the composition's frames in
// 32 bits; failing that, factor 1 and the frame's layer ticks rounded (at
// least one).
LayerTimeBase LayerTimeBaseOf(const Composition& comp, const Layer& layer);
constexpr A_long kMaxLayerScaleFactor = 1000;

// The layer's time at the start of `frame`, in the layer's scale.
A_Time LayerTimeOfFrame(const Composition& comp, const Layer& layer, int frame);
// The layer's time at `comp_time` (in the composition's time base), in the
// layer's scale.
A_Time LayerTimeAt(const Composition& comp, const Layer& layer, const A_Time& comp_time);
// A time in seconds in the composition's time base, rounded to its ticks.
A_Time CompTimeOfSeconds(const Composition& comp, double seconds);

int FrameCount(const Composition& comp);
// Where the composition's last frame ends, in ticks of its time base: the
// host's 32-bit times hold every frame time when this is at most 2^31 - 1.
int64_t CompEndTicks(const Composition& comp);

} // namespace minihost
