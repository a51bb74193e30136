// The layer's transform as the host keeps it: keyframed anchor point,
// position, scale (percent) and rotation (degrees), sampled at a composition
// time, and the layer-to-composition matrix built from them.
#pragma once

#include "aegp_types.h"
#include "minihost/project.h"
#include "pf_world.h"

namespace minihost {

struct LayerTransform {
  Vec3 anchor_point{0, 0, 0};
  Vec3 position{0, 0, 0};
  Vec3 scale{100, 100, 100}; // percent
  double rotation = 0.0;     // degrees about z, clockwise on screen
};

// The transform at `comp_seconds` (interpolated between keyframes, held
// before the first and after the last).
LayerTransform LayerTransformAt(const Layer& layer, double comp_seconds);

// translate(-anchor) . scale(s / 100) . rotateZ(rotation) . translate(position):
// a layer pixel (x, y, 0, 1) . M lands on its composition pixel.
A_Matrix4 LayerToWorldMatrix(const LayerTransform& transform);
A_Matrix4 LayerToWorldMatrixAt(const Layer& layer, double comp_seconds);
// The layer's matrix through its parent chain in `comp`: the layer's own
// matrix, then its parent's, and so on, each at `comp_seconds`. A parent that
// `comp` does not hold ends the chain, and so does a chain longer than the
// composition's layers (a cycle, which a loaded project never has).
A_Matrix4 LayerToCompMatrixAt(const Composition& comp, const Layer& layer, double comp_seconds);
// Where the layer's anchor point lands in the composition at `comp_seconds`:
// its position for a layer without a parent.
Vec3 AnchorInCompAt(const Composition& comp, const Layer& layer, double comp_seconds);

// The same mapping reduced to the composition plane: z is dropped, so the
// 3 x 3 matrix maps (x, y, 1) rows as the 4 x 4 maps (x, y, 0, 1).
PF_FloatMatrix PlaneMatrix(const A_Matrix4& m);

} // namespace minihost
