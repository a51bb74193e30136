#include "minihost/time_base.h"

#include <algorithm>
#include <cmath>

namespace minihost {

TimeBase CompTimeBase(const Composition& comp) {
  const double rate = comp.frame_rate > 0 ? comp.frame_rate : 30.0;
  if (std::abs(rate - std::round(rate)) < 1e-9) return TimeBase{A_u_long(std::lround(rate)) * 100, 100};
  return TimeBase{A_u_long(std::lround(rate * 1000.0)), 1000};
}

double Seconds(const A_Time& t) { return t.scale == 0 ? 0.0 : double(t.value) / double(t.scale); }

A_Time CompTimeOfFrame(const Composition& comp, int frame) {
  const TimeBase base = CompTimeBase(comp);
  return A_Time{A_long(frame) * base.frame_ticks, base.scale};
}

A_Time CompToLayerTime(const Layer& layer, const A_Time& comp_time) {
  const double stretch = layer.time_stretch != 0 ? layer.time_stretch : 1.0;
  const double in_ticks = layer.in_point * double(comp_time.scale);
  return A_Time{A_long(std::llround((double(comp_time.value) - in_ticks) / stretch)), comp_time.scale};
}

A_Time LayerToCompTime(const Layer& layer, const A_Time& layer_time) {
  const double stretch = layer.time_stretch != 0 ? layer.time_stretch : 1.0;
  const double in_ticks = layer.in_point * double(layer_time.scale);
  return A_Time{A_long(std::llround(in_ticks + double(layer_time.value) * stretch)), layer_time.scale};
}

A_long LayerTimeStep(const Composition& comp, const Layer& layer) {
  const double stretch = layer.time_stretch != 0 ? std::abs(layer.time_stretch) : 1.0;
  const A_long step = A_long(std::llround(double(CompTimeBase(comp).frame_ticks) / stretch));
  return step > 0 ? step : 1;
}

int FrameCount(const Composition& comp) { return std::max(0, int(std::floor(comp.duration * comp.frame_rate + 1e-9))); }

} // namespace minihost
