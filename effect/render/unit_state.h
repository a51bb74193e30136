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

// Positions are measured in the output world from the corner of the layer's
// own frame. A host whose world reaches further left or up says where that
// corner lies (PF_InData's pre_effect_source_origin): the unit's positions move
// with it, so units scale about the same layer point.
void ShiftIntoWorld(double corner_x, double corner_y, UnitRenderState& state);

// A layer scale of 0 or a non-finite value leaves the unit's matrices
// degenerate; such a unit is left out of the compositing.
bool HasUsableScale(const UnitRenderState& state);

// Composite opacity from OPACITY in percent: 100 % gives exactly 255.
double OpacityFromPercent(double percent);

// The 8-bit composite opacity of a state's opacity, truncated toward zero.
A_u_char CompositeOpacity(double opacity);

} // namespace ravelline
