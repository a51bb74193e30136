// The render state of a unit: how the layer's transform at the unit's own time
// differs from the transform at the reference time.
#pragma once

#include "aegp_types.h"
#include "text/text_records.h"

namespace ravelline {

// The layer's position, scale (a factor, 1.0 for 100 %) and anchor point at one time.
struct LayerSample {
  A_FloatPoint3 position{};
  A_FloatPoint3 scale{};
  A_FloatPoint3 anchor{};
};

// Fills the transform members (deltas, ratios, positions) of `state` for a unit
// sampled at `unit` against the reference sample `reference`, in render pixels.
void FillTransformState(const LayerSample& reference, const LayerSample& unit, double dsx, double dsy,
                        UnitRenderState& state);

// A layer scale of 0 or a non-finite value leaves the unit's matrices
// degenerate; such a unit is left out of the compositing.
bool HasUsableScale(const UnitRenderState& state);

// Composite opacity from OPACITY in percent: 100 % gives exactly 255.
double OpacityFromPercent(double percent);

// The 8-bit composite opacity of a state's opacity, truncated toward zero.
A_u_char CompositeOpacity(double opacity);

} // namespace ravelline
