// Decomposition of an affine layer matrix (row vectors, translation in the
// last row) into position, scale, shear and rotation, so that
//   M = scale . shear . rotation . translate(position)
// where shear is the unit lower triangle with xy at [1][0], xz at [2][0] and
// yz at [2][1] (the y row leans along x, ...), and rotation = Rx . Ry . Rz
// (row-vector rotations, x acting first).
//
// - Scale factors are plain factors (1.0 for 100 %). An axis with no extent
//   gives 0, never a NaN; the rotation is then completed from the other axes.
// - A reflection (negative determinant) is given to the one axis that leaves
//   the smallest rotation, which recovers the signed scale of any matrix whose
//   rotation lies within +-90 degrees; a zero axis gives up its sign the same way.
// - Rotation angles are in radians. The perspective column is ignored.
#pragma once

#include "aegp_types.h"

namespace minihost {

struct MatrixDecomposition {
  A_FloatPoint3 position{0, 0, 0};
  A_FloatPoint3 scale{1, 1, 1};
  A_FloatPoint3 shear{0, 0, 0}; // x: xy, y: xz, z: yz
  A_FloatPoint3 rotation{0, 0, 0};
};

MatrixDecomposition DecomposeMatrix4(const A_Matrix4& m);

} // namespace minihost
