// The matrices that place a unit world in the output: M1 as the layer stood at
// the unit's time, M2 at its shutter-close time (used with motion blur).
#pragma once

#include "pf_world.h"
#include "text/text_records.h"

namespace ravelline {

// Row vectors; M := M . X, so the factor applied first acts first.
PF_FloatMatrix IdentityMatrix();
PF_FloatMatrix Translation(double tx, double ty);
PF_FloatMatrix Scaling(double sx, double sy);
PF_FloatMatrix Multiply(const PF_FloatMatrix& a, const PF_FloatMatrix& b);

struct UnitMatrices {
  PF_FloatMatrix m1;
  PF_FloatMatrix m2;
};

// `state` and `motion` are the unit's two render states, `margin` the pixels
// around its box in its world, `reference_scale_x` the layer's x scale at the
// reference time.
UnitMatrices BuildUnitMatrices(const Bounds& bounds, int margin, const UnitRenderState& state,
                               const UnitRenderState& motion, double reference_scale_x);

// Size of a unit's world: its box plus `margin` on every side, each extent
// rounded up first; margin = ceil(stroke_width + blur).
struct UnitWorldSize {
  int margin = 0;
  int width = 0;
  int height = 0;
};
UnitWorldSize UnitWorldSizeFor(const Bounds& bounds, double stroke_width, double blur);

} // namespace ravelline
