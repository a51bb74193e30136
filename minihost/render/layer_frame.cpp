#include "minihost/render/layer_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "minihost/host.h"
#include "minihost/render/host_frame.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

PF_FloatMatrix Multiply(const PF_FloatMatrix& a, const PF_FloatMatrix& b) {
  PF_FloatMatrix out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) out.mat[r][c] += a.mat[r][k] * b.mat[k][c];
    }
  }
  return out;
}

PF_FloatMatrix Plane(double sx, double sy, double tx, double ty) {
  PF_FloatMatrix m{};
  m.mat[0][0] = sx;
  m.mat[1][1] = sy;
  m.mat[2][0] = tx;
  m.mat[2][1] = ty;
  m.mat[2][2] = 1.0;
  return m;
}

} // namespace

A_long ScaledSide(double extent, double scale) {
  const double side = std::ceil(extent * scale - 1e-9);
  if (!(side < double(std::numeric_limits<A_long>::max()))) return std::numeric_limits<A_long>::max();
  return side < 1 ? 1 : A_long(side);
}

Vec2 LayerFrameOrigin(const Project& project, double comp_seconds) {
  const Layer& layer = project.layer;
  if (layer.type == LayerType::kSolid) return Vec2{0, 0};
  const LayerTransform t = LayerTransformAt(layer, comp_seconds);
  return Vec2{t.anchor_point[0] - t.position[0], t.anchor_point[1] - t.position[1]};
}

Vec2 HostLayerFrameOrigin(Host& host) { return LayerFrameOrigin(host.project(), Seconds(HostCompTime(host))); }

FrameGeometry LayerFrameAt(const Project& project, TextCache& cache, double comp_seconds, double scale_x,
                           double scale_y) {
  const Layer& layer = project.layer;
  FrameGeometry g;
  g.scale_x = scale_x;
  g.scale_y = scale_y;
  double width = std::max(1, layer.solid_width);
  double height = std::max(1, layer.solid_height);
  if (layer.type == LayerType::kText) {
    const Vec2 origin = LayerFrameOrigin(project, comp_seconds);
    g.origin_x = origin[0];
    g.origin_y = origin[1];
    width = std::max(1, project.comp.width);
    height = std::max(1, project.comp.height);
    if (const Box bounds = LayerBounds(layer, cache); !bounds.empty) {
      const double margin = std::max(0.0, layer.frame_margin);
      width = std::max(width, std::ceil(bounds.max_x + margin - g.origin_x));
      height = std::max(height, std::ceil(bounds.max_y + margin - g.origin_y));
    }
  }
  g.width = ScaledSide(width, scale_x);
  g.height = ScaledSide(height, scale_y);
  return g;
}

RasterTarget RasterTargetFor(const FrameGeometry& g, const PF_EffectWorld& world) {
  return RasterTarget{
      world.data, world.rowbytes, int(world.width), int(world.height), g.origin_x * g.scale_x, g.origin_y * g.scale_y,
      g.scale_x,  g.scale_y};
}

PF_FloatMatrix WorldToCompMatrix(const FrameGeometry& g, const A_Matrix4& layer_to_comp) {
  PF_FloatMatrix m = Plane(1.0 / g.scale_x, 1.0 / g.scale_y, g.origin_x, g.origin_y);
  m = Multiply(m, PlaneMatrix(layer_to_comp));
  return Multiply(m, Plane(g.scale_x, g.scale_y, 0.0, 0.0));
}

} // namespace minihost
