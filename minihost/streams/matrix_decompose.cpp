/*
 * Splits the upper 3 x 3 of an affine 4 x 4 into per-axis scale, shear and Euler rotation, and
 * reads position straight from the translation row. Orthogonalise runs Gram-Schmidt over the rows.
 * CompleteBasis fills axes that collapsed to zero length. ChooseFlips picks the sign flips that
 * turn the basis into a proper rotation, and DecomposeMatrix4 moves those flips into the signs of
 * scale and shear before EulerAngles reads the angles.
 */
#include "minihost/streams/matrix_decompose.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace minihost {
namespace {

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Minus(const Vec& a, double k, const Vec& b) { return {a[0] - k * b[0], a[1] - k * b[1], a[2] - k * b[2]}; }
Vec Scaled(const Vec& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }

// Orthonormal rows u with row_i = scale_i (u_i + shear terms of the rows
// before it); rows without extent are marked missing.
struct Orthogonalised {
  std::array<Vec, 3> u{};
  std::array<bool, 3> present{};
  std::array<double, 3> scale{};
  double xy = 0, xz = 0, yz = 0;
};

Orthogonalised Orthogonalise(const std::array<Vec, 3>& rows) {
  // Starting at 1 keeps the tolerance from falling below 1e-12 when every entry is tiny.
  double largest = 1.0;
  for (const Vec& row : rows) {
    for (double v : row) largest = std::max(largest, std::abs(v));
  }
  const double tolerance = 1e-12 * largest;
  Orthogonalised o;
  auto take = [&](int i, const Vec& v) {
    const double length = std::sqrt(Dot(v, v));
    o.present[i] = length > tolerance;
    o.scale[i] = o.present[i] ? length : 0.0;
    if (o.present[i]) o.u[i] = Scaled(v, 1.0 / length);
  };
  take(0, rows[0]);
  Vec v1 = rows[1];
  if (o.present[0]) {
    o.xy = Dot(o.u[0], v1);
    v1 = Minus(v1, o.xy, o.u[0]);
  }
  take(1, v1);
  // The shear starts as the raw projection of row 1 on u0 and is then divided by row 1's remaining
  // length. Example: rows (2, 0, 0) and (1, 3, 0) give u0 = (1, 0, 0), a raw shear of 1 and a
  // remainder of (0, 3, 0), so scale 3 and xy = 1/3.
  o.xy = o.present[1] ? o.xy / o.scale[1] : 0.0;
  Vec v2 = rows[2];
  if (o.present[0]) {
    o.xz = Dot(o.u[0], v2);
    v2 = Minus(v2, o.xz, o.u[0]);
  }
  if (o.present[1]) {
    o.yz = Dot(o.u[1], v2);
    v2 = Minus(v2, o.yz, o.u[1]);
  }
  take(2, v2);
  o.xz = o.present[2] ? o.xz / o.scale[2] : 0.0;
  o.yz = o.present[2] ? o.yz / o.scale[2] : 0.0;
  // A shear against an axis without extent has nothing to measure, so it is zeroed.
  if (!o.present[0]) o.xy = o.xz = 0.0;
  if (!o.present[1]) o.xy = o.yz = 0.0;
  return o;
}

// Fills the rows of axes without extent so that u is a right-handed basis.
void CompleteBasis(Orthogonalised& o) {
  const int count = int(o.present[0]) + int(o.present[1]) + int(o.present[2]);
  if (count == 3) return;
  if (count == 0) {
    o.u = {Vec{1, 0, 0}, Vec{0, 1, 0}, Vec{0, 0, 1}};
    return;
  }
  if (count == 1) {
    const int i = o.present[0] ? 0 : (o.present[1] ? 1 : 2);
    const Vec& ui = o.u[i];
    int k = 0; // the basis direction least aligned with u_i
    for (int c = 1; c < 3; ++c) {
      if (std::abs(ui[c]) < std::abs(ui[k])) k = c;
    }
    Vec e{0, 0, 0};
    e[k] = 1.0;
    // Gram-Schmidt of that basis direction against u_i gives the next axis, and the cross product
    // gives the one after it, so u_i, u_(i+1), u_(i+2) is right-handed.
    const Vec w = Minus(e, Dot(ui, e), ui);
    o.u[(i + 1) % 3] = Scaled(w, 1.0 / std::sqrt(Dot(w, w)));
    o.u[(i + 2) % 3] = Cross(ui, o.u[(i + 1) % 3]);
    return;
  }
  const int missing = !o.present[0] ? 0 : (!o.present[1] ? 1 : 2);
  // Each of u0 = u1 x u2, u1 = u2 x u0 and u2 = u0 x u1 keeps the basis right-handed.
  o.u[missing] = Cross(o.u[(missing + 1) % 3], o.u[(missing + 2) % 3]);
}

double Determinant(const std::array<Vec, 3>& u) { return Dot(u[0], Cross(u[1], u[2])); }

// Sign flips (bit i flips axis i) that make u a rotation, at most one of them
// on an axis with extent; the one with the largest trace (smallest rotation)
// wins, fewer flips and then lower axes first on ties.
int ChooseFlips(const Orthogonalised& o) {
  int best = -1;
  double best_trace = 0.0;
  int best_flips = 0;
  for (int mask = 0; mask < 8; ++mask) {
    int flips_with_extent = 0;
    double det_sign = 1.0;
    double trace = 0.0;
    for (int i = 0; i < 3; ++i) {
      const bool flip = (mask >> i) & 1;
      if (flip) {
        det_sign = -det_sign;
        if (o.present[i]) ++flips_with_extent;
      }
      trace += (flip ? -1.0 : 1.0) * o.u[i][i];
    }
    // Each flip negates the determinant, so a mask is kept only when the flipped basis keeps a
    // positive determinant.
    if (flips_with_extent > 1 || det_sign * Determinant(o.u) <= 0.0) continue;
    const bool better = best < 0 || trace > best_trace + 1e-9 ||
                        (std::abs(trace - best_trace) <= 1e-9 && flips_with_extent < best_flips);
    if (better) {
      best = mask;
      best_trace = trace;
      best_flips = flips_with_extent;
    }
  }
  return best < 0 ? 0 : best;
}

A_FloatPoint3 EulerAngles(const std::array<Vec, 3>& r) {
  // The rows of r are the rotated x, y and z axes, and rounding can push -r[0][2] just past 1,
  // hence the clamp. Example: RotateZMatrix4(90) gives rows (0, 1, 0), (-1, 0, 0) and (0, 0, 1),
  // so y = 0, x = 0 and z = atan2(1, 0) = pi/2; the angles come out in radians.
  const double sin_y = std::clamp(-r[0][2], -1.0, 1.0);
  const double y = std::asin(sin_y);
  if (std::cos(y) > 1e-9) return A_FloatPoint3{std::atan2(r[1][2], r[2][2]), y, std::atan2(r[0][1], r[0][0])};
  // Gimbal lock: z is folded into x.
  return A_FloatPoint3{std::atan2(-r[2][1], r[1][1]), y, 0.0};
}

} // namespace

MatrixDecomposition DecomposeMatrix4(const A_Matrix4& m) {
  const std::array<Vec, 3> rows{Vec{m.mat[0][0], m.mat[0][1], m.mat[0][2]}, Vec{m.mat[1][0], m.mat[1][1], m.mat[1][2]},
                                Vec{m.mat[2][0], m.mat[2][1], m.mat[2][2]}};
  Orthogonalised o = Orthogonalise(rows);
  CompleteBasis(o);
  const int flips = ChooseFlips(o);
  std::array<double, 3> sign{1, 1, 1};
  for (int i = 0; i < 3; ++i) {
    if ((flips >> i) & 1) {
      sign[i] = -1.0;
      o.u[i] = Scaled(o.u[i], -1.0);
    }
  }
  // A zero scale stays 0 rather than becoming -0 on a flipped axis.
  auto signed_scale = [&](int i) { return o.scale[i] == 0.0 ? 0.0 : sign[i] * o.scale[i]; };
  MatrixDecomposition d;
  d.position = A_FloatPoint3{m.mat[3][0], m.mat[3][1], m.mat[3][2]};
  d.scale = A_FloatPoint3{signed_scale(0), signed_scale(1), signed_scale(2)};
  // Flipping one axis reverses each shear that pairs it with another axis, while flipping both
  // axes of a pair keeps that pair's shear.
  d.shear = A_FloatPoint3{o.xy * sign[0] * sign[1], o.xz * sign[0] * sign[2], o.yz * sign[1] * sign[2]};
  d.rotation = EulerAngles(o.u);
  return d;
}

} // namespace minihost
