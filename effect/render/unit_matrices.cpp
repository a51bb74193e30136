/*
 * Builds the row-vector 3×3 matrices that carry a unit's world into the output, and sizes that
 * world. BuildUnitMatrices starts both matrices with the same translations. M1 then undoes the
 * unit's scale ratio about its position, while M2 applies the motion state's offsets and a scale
 * built on M1's. Both end with the same tracking shift.
 */
#include "render/unit_matrices.h"

#include <cmath>
#include <limits>

namespace ravelline {
namespace {

// Both factors equal to 1 exactly (a quotient that is not a number counts as
// equal) leave the scaling out.
bool IsUnitScale(double fx, double fy) {
  const auto one = [](double f) { return std::isnan(f) || f == 1.0; };
  return one(fx) && one(fy);
}

void Apply(PF_FloatMatrix& m, const PF_FloatMatrix& factor) { m = Multiply(m, factor); }

// Extents far beyond any world size count as empty.
int CeilExtent(double extent) {
  // The negated test also sends NaN to 0.
  if (!(extent > -1e9 && extent < 1e9)) return 0;
  return int(std::ceil(extent));
}

} // namespace

PF_FloatMatrix IdentityMatrix() { return PF_FloatMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

PF_FloatMatrix Translation(double tx, double ty) { return PF_FloatMatrix{{{1, 0, 0}, {0, 1, 0}, {tx, ty, 1}}}; }

PF_FloatMatrix Scaling(double sx, double sy) { return PF_FloatMatrix{{{sx, 0, 0}, {0, sy, 0}, {0, 0, 1}}}; }

PF_FloatMatrix Multiply(const PF_FloatMatrix& a, const PF_FloatMatrix& b) {
  PF_FloatMatrix out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = 0;
      // Row r of a times column c of b. With row vectors, Multiply(m, x) applies m's transform
      // first and then x's.
      for (int k = 0; k < 3; ++k) sum += a.mat[r][k] * b.mat[k][c];
      out.mat[r][c] = sum;
    }
  }
  return out;
}

UnitMatrices BuildUnitMatrices(const Bounds& bounds, int margin, const UnitRenderState& a, const UnitRenderState& b,
                               double reference_scale_x) {
  PF_FloatMatrix m1 = IdentityMatrix();
  // Moves the world origin to the box corner less the margin, so world pixel (margin, margin)
  // lands on (min_x, min_y).
  Apply(m1, Translation(bounds.min_x - margin, bounds.min_y - margin));
  Apply(m1, Translation(a.anchor_delta_x, a.anchor_delta_y));
  Apply(m1, Translation(-a.position_delta_x, -a.position_delta_y));
  // M2 branches here. It shares the box, anchor and position offsets but not M1's inverse scale.
  PF_FloatMatrix m2 = m1;

  Apply(m1, Translation(-a.position_x, -a.position_y));
  // A ratio of 2 gives 0.5, so M1 halves the unit about its position.
  const double inverse_x = 1.0 / a.scale_ratio_x;
  const double inverse_y = 1.0 / a.scale_ratio_y;
  if (!IsUnitScale(inverse_x, inverse_y)) Apply(m1, Scaling(inverse_x, inverse_y));
  Apply(m1, Translation(a.position_x, a.position_y));

  Apply(m2, Translation(b.position_delta_x, b.position_delta_y));
  Apply(m2, Translation(-b.anchor_delta_x, -b.anchor_delta_y));
  Apply(m2, Translation(-a.position_x, -a.position_y));
  // M1's diagonal is 1/scale_ratio, since translations leave it alone. A ratio of 2 in a and 3 in
  // b therefore gives 1.5.
  const double fx = m1.mat[0][0] * b.scale_ratio_x;
  const double fy = m1.mat[1][1] * b.scale_ratio_y;
  if (!IsUnitScale(fx, fy)) Apply(m2, Scaling(fx, fy));
  Apply(m2, Translation(a.position_x, a.position_y));

  // Tracking is applied after the scalings, so the matrix does not scale it again. Reference scale
  // 2, offset 5 and ratio 2 give a shift of 5. A zero ratio leaves the division out.
  double shift = reference_scale_x * a.tracking_offset;
  if (a.scale_ratio_x != 0) shift /= a.scale_ratio_x;
  Apply(m2, Translation(shift, 0));
  Apply(m1, Translation(shift, 0));
  return UnitMatrices{m1, m2};
}

UnitWorldSize UnitWorldSizeFor(const Bounds& bounds, double stroke_width, double blur) {
  UnitWorldSize size;
  // A stroke of 2.5 and blur of 3 give margin 6. A box 10.2 wide then gives width 11 + 12 = 23.
  size.margin = CeilExtent(stroke_width + blur);
  size.width = CeilExtent(bounds.max_x - bounds.min_x) + 2 * size.margin;
  size.height = CeilExtent(bounds.max_y - bounds.min_y) + 2 * size.margin;
  return size;
}

} // namespace ravelline
