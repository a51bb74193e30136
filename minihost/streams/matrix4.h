// 4 x 4 matrices as the host hands them out: applied to row vectors
// (x, y, z, 1) . M, translation in the last row, products multiplied on the
// right so that the factor written first acts first on a point.
#pragma once

#include "aegp_types.h"

namespace minihost {

A_Matrix4 IdentityMatrix4();
A_Matrix4 TranslateMatrix4(double tx, double ty, double tz);
A_Matrix4 ScaleMatrix4(double sx, double sy, double sz);
// Rotation about z by `degrees`; with y pointing down, positive turns clockwise
// on screen: (1, 0) goes to (cos, sin).
A_Matrix4 RotateZMatrix4(double degrees);
// a . b: a acts first.
A_Matrix4 MultiplyMatrix4(const A_Matrix4& a, const A_Matrix4& b);
// The point (x, y, z, 1) . m, without the perspective divide (the host's
// layer matrices are affine).
A_FloatPoint3 TransformPoint(const A_Matrix4& m, const A_FloatPoint3& p);

} // namespace minihost
