// 3 x 3 matrices applied to row vectors: a point (x, y) maps to
// (x, y, 1) . M, divided by its third coordinate.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "pf_world.h"

namespace minihost {

struct Point2 {
  double x = 0, y = 0;
};

inline PF_FloatMatrix IdentityMatrix() { return PF_FloatMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// False when the point maps to infinity (or behind the viewer).
inline bool MapPoint(const PF_FloatMatrix& m, double x, double y, Point2* out) {
  const double w = x * m.mat[0][2] + y * m.mat[1][2] + m.mat[2][2];
  if (!(w > 1e-12)) return false;
  out->x = (x * m.mat[0][0] + y * m.mat[1][0] + m.mat[2][0]) / w;
  out->y = (x * m.mat[0][1] + y * m.mat[1][1] + m.mat[2][1]) / w;
  return std::isfinite(out->x) && std::isfinite(out->y);
}

// False (and `inverse` untouched) for a singular or non-finite matrix.
inline bool InvertMatrix(const PF_FloatMatrix& m, PF_FloatMatrix* inverse) {
  const auto& a = m.mat;
  const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  const double k = 1 / det;
  PF_FloatMatrix r;
  r.mat[0][0] = c00 * k;
  r.mat[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
  r.mat[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
  r.mat[1][0] = c01 * k;
  r.mat[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
  r.mat[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
  r.mat[2][0] = c02 * k;
  r.mat[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
  r.mat[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
  *inverse = r;
  return true;
}

inline PF_FloatMatrix LerpMatrix(const PF_FloatMatrix& a, const PF_FloatMatrix& b, double t) {
  PF_FloatMatrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.mat[i][j] = a.mat[i][j] + (b.mat[i][j] - a.mat[i][j]) * t;
  }
  return r;
}

// The matrix at `t` (0 to 1) along the path through all `matrices`, each
// segment taking an equal share of t.
inline PF_FloatMatrix MatrixAlongPath(std::span<const PF_FloatMatrix> matrices, double t) {
  if (matrices.size() == 1) return matrices[0];
  const double position = std::fmin(std::fmax(t, 0.0), 1.0) * double(matrices.size() - 1);
  const std::size_t segment = std::min(std::size_t(position), matrices.size() - 2);
  return LerpMatrix(matrices[segment], matrices[segment + 1], position - double(segment));
}

} // namespace minihost
