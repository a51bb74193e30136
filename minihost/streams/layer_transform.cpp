/*
 * Samples a layer's keyframed anchor point, position, scale and rotation at a composition time and
 * builds the row-vector 4 x 4 matrices of matrix4.h from them: the layer's own matrix, that matrix
 * carried through its parent chain, and its reduction to the 3 x 3 plane matrix.
 */
#include "minihost/streams/layer_transform.h"

#include "minihost/streams/matrix4.h"

namespace minihost {

LayerTransform LayerTransformAt(const Layer& layer, double comp_seconds) {
  return LayerTransform{layer.anchor_point.At(comp_seconds), layer.position.At(comp_seconds),
                        layer.scale.At(comp_seconds), layer.rotation.At(comp_seconds)};
}

A_Matrix4 LayerToWorldMatrix(const LayerTransform& t) {
  // Example: anchor (50, 50, 0), scale 200, rotation 0 and position (100, 100, 0) send layer pixel
  // (60, 50) to (10, 0), then to (20, 0), then to (120, 100).
  A_Matrix4 m = TranslateMatrix4(-t.anchor_point[0], -t.anchor_point[1], -t.anchor_point[2]);
  m = MultiplyMatrix4(m, ScaleMatrix4(t.scale[0] / 100.0, t.scale[1] / 100.0, t.scale[2] / 100.0));
  m = MultiplyMatrix4(m, RotateZMatrix4(t.rotation));
  return MultiplyMatrix4(m, TranslateMatrix4(t.position[0], t.position[1], t.position[2]));
}

A_Matrix4 LayerToWorldMatrixAt(const Layer& layer, double comp_seconds) {
  return LayerToWorldMatrix(LayerTransformAt(layer, comp_seconds));
}

A_Matrix4 LayerToCompMatrixAt(const Composition& comp, const Layer& layer, double comp_seconds) {
  A_Matrix4 m = LayerToWorldMatrixAt(layer, comp_seconds);
  const Layer* parent = layer.parent.empty() ? nullptr : comp.FindLayer(layer.parent);
  // The depth bound ends a parent cycle after as many steps as the composition has layers.
  for (size_t depth = 0; parent != nullptr && depth < comp.layers.size(); ++depth) {
    m = MultiplyMatrix4(m, LayerToWorldMatrixAt(*parent, comp_seconds));
    parent = parent->parent.empty() ? nullptr : comp.FindLayer(parent->parent);
  }
  return m;
}

Vec3 AnchorInCompAt(const Composition& comp, const Layer& layer, double comp_seconds) {
  const Vec3 anchor = layer.anchor_point.At(comp_seconds);
  // Without a parent, the layer's own matrix carries the anchor exactly onto the position: anchor
  // minus anchor is zero before scale and rotation. So no product is needed.
  if (layer.parent.empty()) return layer.position.At(comp_seconds);
  const A_FloatPoint3 p =
      TransformPoint(LayerToCompMatrixAt(comp, layer, comp_seconds), A_FloatPoint3{anchor[0], anchor[1], anchor[2]});
  return Vec3{p.x, p.y, p.z};
}

PF_FloatMatrix PlaneMatrix(const A_Matrix4& m) {
  PF_FloatMatrix out{};
  out.mat[0][0] = m.mat[0][0];
  out.mat[0][1] = m.mat[0][1];
  out.mat[1][0] = m.mat[1][0];
  out.mat[1][1] = m.mat[1][1];
  // Row 3 of the 4 x 4 holds the translation and becomes row 2 here; the z row and z column are
  // dropped.
  out.mat[2][0] = m.mat[3][0];
  out.mat[2][1] = m.mat[3][1];
  out.mat[2][2] = 1.0;
  return out;
}

} // namespace minihost
