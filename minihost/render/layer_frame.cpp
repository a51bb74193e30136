#include "minihost/render/layer_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "minihost/host.h"
#include "minihost/render/host_frame.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/text/text_cache.h"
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

Vec2 CompAlignedOrigin(const Composition& comp, const Layer& layer, double comp_seconds) {
  if (layer.type != LayerType::kText) return Vec2{0, 0};
  const Vec3 anchor = layer.anchor_point.At(comp_seconds);
  const Vec3 placed = AnchorInCompAt(comp, layer, comp_seconds);
  return Vec2{anchor[0] - placed[0], anchor[1] - placed[1]};
}

Vec2 LayerFrameOrigin(const Project& project, double comp_seconds) {
  return CompAlignedOrigin(project.comp, project.layer(), comp_seconds);
}

namespace {

// Whole world pixels at `scale` that cover `extent` layer pixels; none for
// an extent of 0 or less.
A_long ReachIn(double extent, double scale) {
  if (!(extent > 0)) return 0;
  const double pixels = std::ceil(extent * scale - 1e-9);
  return pixels < double(std::numeric_limits<A_long>::max()) ? A_long(pixels) : std::numeric_limits<A_long>::max();
}

} // namespace

Vec2 HostLayerFrameOrigin(Host& host, const Composition& comp, const Layer& layer) {
  const PF_InData& in_data = host.in_data();
  const auto factor = [](const PF_RationalScale& r) { return r.num > 0 && r.den != 0 ? double(r.num) / r.den : 1.0; };
  const FrameGeometry g = LayerFrameAt(host.project(), comp, layer, HostTextCache(host), Seconds(HostCompTime(host)),
                                       factor(in_data.downsample_x), factor(in_data.downsample_y));
  return Vec2{g.origin_x, g.origin_y};
}

Vec2 HostLayerFrameOrigin(Host& host) {
  const HostTarget target = CurrentTarget(host);
  return HostLayerFrameOrigin(host, *target.comp, *target.layer);
}

// The size of a layer's own pixels before any downsample: a solid's, a
// footage frame's, a precomposition's.
Vec2 SourceSize(const Project& project, const Layer& layer) {
  switch (layer.type) {
  case LayerType::kImage:
  case LayerType::kVideo:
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

FrameGeometry LayerFrameAt(const Project& project, const Composition& comp, const Layer& layer, TextCache& cache,
                           double comp_seconds, double scale_x, double scale_y) {
  FrameGeometry g;
  g.scale_x = scale_x;
  g.scale_y = scale_y;
  const Vec2 size = SourceSize(project, layer);
  double width = std::max(1.0, size[0]);
  double height = std::max(1.0, size[1]);
  if (layer.type == LayerType::kText) {
    const Vec2 base = CompAlignedOrigin(comp, layer, comp_seconds);
    double right = base[0] + std::max(1, comp.width);
    double bottom = base[1] + std::max(1, comp.height);
    if (const Box bounds = LayerBounds(layer, cache); !bounds.empty) {
      const double margin = std::max(0.0, layer.frame_margin);
      g.reach_x = ReachIn(base[0] - (bounds.min_x - margin), scale_x);
      g.reach_y = ReachIn(base[1] - (bounds.min_y - margin), scale_y);
      right = std::max(right, bounds.max_x + margin);
      bottom = std::max(bottom, bounds.max_y + margin);
    }
    g.origin_x = base[0] - g.reach_x / scale_x;
    g.origin_y = base[1] - g.reach_y / scale_y;
    width = std::ceil(right - g.origin_x - 1e-9);
    height = std::ceil(bottom - g.origin_y - 1e-9);
  }
  g.width = ScaledSide(width, scale_x);
  g.height = ScaledSide(height, scale_y);
  return g;
}

FrameGeometry LayerFrameAt(const Project& project, TextCache& cache, double comp_seconds, double scale_x,
                           double scale_y) {
  return LayerFrameAt(project, project.comp, project.layer(), cache, comp_seconds, scale_x, scale_y);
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
