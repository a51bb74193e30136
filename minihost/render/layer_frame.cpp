/*
 * Sizes a layer's frame world and builds the 3x3 matrices that place its pixels. LayerFrameAt
 * takes the composition's size for a text layer and the source size otherwise, then scales it by
 * the downsample. LayerToFrameMatrix maps layer pixels into that world for drawing.
 * WorldToCompMatrix maps the world onto the composition frame for compositing. The matrices act on
 * row vectors, so the left factor of Multiply applies first.
 */
#include "minihost/render/layer_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "minihost/pixels/matrix.h"
#include "minihost/streams/layer_transform.h"

namespace minihost {
namespace {

// A plain 3x3 product; out starts zeroed, so each entry's sum starts from 0.
PF_FloatMatrix Multiply(const PF_FloatMatrix& a, const PF_FloatMatrix& b) {
  PF_FloatMatrix out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) out.mat[r][c] += a.mat[r][k] * b.mat[k][c];
    }
  }
  return out;
}

PF_FloatMatrix Scaling(double sx, double sy) {
  PF_FloatMatrix m{};
  m.mat[0][0] = sx;
  m.mat[1][1] = sy;
  m.mat[2][2] = 1.0;
  return m;
}

// The size of a layer's own pixels before any downsample: a solid's, a
// footage frame's, a precomposition's.
Vec2 SourceSize(const Project& project, const Layer& layer) {
  switch (layer.type) {
  case LayerType::kImage:
  case LayerType::kVideo:
    // A footage layer without footage falls back to 1x1, as does a precomposition whose
    // composition is unnamed or not found.
    if (layer.footage) return Vec2{double(layer.footage->width()), double(layer.footage->height())};
    return Vec2{1, 1};
  case LayerType::kPrecomp:
    if (const Composition* inner = project.FindComposition(layer.composition);
        inner != nullptr && !layer.composition.empty())
      return Vec2{double(inner->width), double(inner->height)};
    return Vec2{1, 1};
  default:
    return Vec2{double(layer.solid_width), double(layer.solid_height)};
  }
}

} // namespace

A_long ScaledSide(double extent, double scale) {
  // Subtracting 1e-9 keeps floating-point noise from adding a pixel: 960.0000000001 gives 960, not
  // 961; a real fraction still rounds up, so 1000 * (1/3) gives 334.
  const double side = std::ceil(extent * scale - 1e-9);
  // The comparison is negated so that NaN, which fails every comparison, also takes the maximum.
  if (!(side < double(std::numeric_limits<A_long>::max()))) return std::numeric_limits<A_long>::max();
  // Anything below 1, zero and negative sides included, becomes 1.
  return side < 1 ? 1 : A_long(side);
}

FrameGeometry LayerFrameAt(const Project& project, const Composition& comp, const Layer& layer, double scale_x,
                           double scale_y) {
  FrameGeometry g;
  g.scale_x = scale_x;
  g.scale_y = scale_y;
  g.in_composition = layer.type == LayerType::kText;
  const Vec2 size = g.in_composition ? Vec2{double(comp.width), double(comp.height)} : SourceSize(project, layer);
  // Source sides under one pixel are raised to 1 before they are scaled.
  g.width = ScaledSide(std::max(1.0, size[0]), scale_x);
  g.height = ScaledSide(std::max(1.0, size[1]), scale_y);
  return g;
}

PF_FloatMatrix LayerToFrameMatrix(const FrameGeometry& g, const Composition& comp, const Layer& layer,
                                  double comp_seconds) {
  const PF_FloatMatrix downsample = Scaling(g.scale_x, g.scale_y);
  // An own-pixel frame needs only the downsample; text is first taken through the layer's
  // transform at comp_seconds.
  if (!g.in_composition) return downsample;
  return Multiply(PlaneMatrix(LayerToCompMatrixAt(comp, layer, comp_seconds)), downsample);
}

PF_FloatMatrix WorldToCompMatrix(const FrameGeometry& g, const Composition& comp, const Layer& layer,
                                 double drawn_seconds, double placed_seconds) {
  // Drawn and placed at the same time, a text frame already sits where it belongs on the
  // composition.
  if (g.in_composition && placed_seconds == drawn_seconds) return IdentityMatrix();
  PF_FloatMatrix m = Scaling(1.0 / g.scale_x, 1.0 / g.scale_y);
  if (g.in_composition) {
    PF_FloatMatrix undrawn;
    // When the transform at the drawn time cannot be inverted, the frame is left where it was
    // drawn.
    if (!InvertMatrix(PlaneMatrix(LayerToCompMatrixAt(comp, layer, drawn_seconds)), &undrawn)) return IdentityMatrix();
    m = Multiply(m, undrawn);
  }
  // For an own-pixel frame, m is still only scale(1/s) here; at s = 0.5, a world pixel is doubled
  // back to layer pixels, moved by the layer's transform, and halved again.
  m = Multiply(m, PlaneMatrix(LayerToCompMatrixAt(comp, layer, placed_seconds)));
  return Multiply(m, Scaling(g.scale_x, g.scale_y));
}

} // namespace minihost
