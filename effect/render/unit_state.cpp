/*
 * Derives a unit's transform differences from the reference layer sample in render pixels, plus
 * the scale check and opacity conversions that compositing uses.
 */
#include "render/unit_state.h"

#include <cmath>

namespace ravelline {

void FillTransformState(const LayerSample& reference, const LayerSample& unit, double dsx, double dsy,
                        UnitRenderState& state) {
  state.position_delta_x = (reference.position.x - unit.position.x) * dsx;
  state.position_delta_y = (reference.position.y - unit.position.y) * dsy;
  // Both anchors are multiplied by the reference scale, not by the unit's own.
  state.anchor_delta_x = (reference.anchor.x * reference.scale.x - unit.anchor.x * reference.scale.x) * dsx;
  state.anchor_delta_y = (reference.anchor.y * reference.scale.y - unit.anchor.y * reference.scale.y) * dsy;
  // A unit scale of 0 makes these ratios infinite or NaN, which HasUsableScale rejects.
  state.scale_ratio_x = reference.scale.x / unit.scale.x;
  state.scale_ratio_y = reference.scale.y / unit.scale.y;
  state.position_x = unit.position.x * dsx;
  state.position_y = unit.position.y * dsy;
}

void ShiftIntoWorld(double corner_x, double corner_y, UnitRenderState& state) {
  state.position_x += corner_x;
  state.position_y += corner_y;
}

bool HasUsableScale(const UnitRenderState& state) {
  const auto usable = [](double ratio) { return std::isfinite(ratio) && ratio != 0.0; };
  return usable(state.scale_ratio_x) && usable(state.scale_ratio_y);
}

// 100 gives 255, and 50 gives 127.5.
double OpacityFromPercent(double percent) { return percent * 255.0 / 100.0; }

A_u_char CompositeOpacity(double opacity) {
  // The negated test sends NaN and negative values to 0. The cast truncates, so 127.5 becomes 127.
  if (!(opacity > 0)) return 0;
  if (opacity >= 255) return 255;
  return A_u_char(opacity);
}

} // namespace ravelline
