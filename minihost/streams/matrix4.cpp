/*
 * Builds affine 4 x 4 matrices in the row-vector form of matrix4.h: translate, scale and z
 * rotation each start from the identity, MultiplyMatrix4 chains them so the left factor acts
 * first, and TransformPoint applies the result to a point.
 */
#include "minihost/streams/matrix4.h"

#include <cmath>
#include <numbers>

namespace minihost {

A_Matrix4 IdentityMatrix4() {
  A_Matrix4 m{};
  for (int i = 0; i < 4; ++i) m.mat[i][i] = 1.0;
  return m;
}

A_Matrix4 TranslateMatrix4(double tx, double ty, double tz) {
  A_Matrix4 m = IdentityMatrix4();
  m.mat[3][0] = tx;
  m.mat[3][1] = ty;
  m.mat[3][2] = tz;
  return m;
}

A_Matrix4 ScaleMatrix4(double sx, double sy, double sz) {
  A_Matrix4 m = IdentityMatrix4();
  m.mat[0][0] = sx;
  m.mat[1][1] = sy;
  m.mat[2][2] = sz;
  return m;
}

A_Matrix4 RotateZMatrix4(double degrees) {
  const double radians = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  A_Matrix4 m = IdentityMatrix4();
  m.mat[0][0] = c;
  // With row vectors, (1, 0) picks row 0 and lands on (cos, sin), while (0, 1) picks row 1 and
  // lands on (-sin, cos).
  m.mat[0][1] = s;
  m.mat[1][0] = -s;
  m.mat[1][1] = c;
  return m;
}

A_Matrix4 MultiplyMatrix4(const A_Matrix4& a, const A_Matrix4& b) {
  A_Matrix4 out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      // This is a plain row-by-column product. Since (p . a) . b equals p . (a . b), a acts first
      // on a point.
      for (int k = 0; k < 4; ++k) sum += a.mat[r][k] * b.mat[k][c];
      out.mat[r][c] = sum;
    }
  }
  return out;
}

A_FloatPoint3 TransformPoint(const A_Matrix4& m, const A_FloatPoint3& p) {
  // Column 3 is never read, so w is taken as 1 and no divide is done.
  return A_FloatPoint3{p.x * m.mat[0][0] + p.y * m.mat[1][0] + p.z * m.mat[2][0] + m.mat[3][0],
                       p.x * m.mat[0][1] + p.y * m.mat[1][1] + p.z * m.mat[2][1] + m.mat[3][1],
                       p.x * m.mat[0][2] + p.y * m.mat[1][2] + p.z * m.mat[2][2] + m.mat[3][2]};
}

} // namespace minihost
