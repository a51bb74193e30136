/*
 * Creates the background frame of a composition and composites one layer's world into it.
 * CompositeLayerInto trims the layer to CoveredRect, the bounding box of pixels with any alpha.
 * SubWorld views that box without copying it. Each placement matrix is then shifted so the trimmed
 * world's origin lands where the box's corner did, and at most two placements go to
 * CompositeLayer.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "minihost/host.h"
#include "minihost/pixels/coverage.h"
#include "minihost/pixels/fill.h"
#include "minihost/pixels/pixel_state.h"
#include "minihost/pixels/rects.h"
#include "minihost/pixels/transform.h"
#include "minihost/render/layer_render.h"

namespace minihost {
namespace {

// The smallest rectangle holding every pixel with any alpha; empty when none.
PF_Rect CoveredRect(const PF_EffectWorld& world) {
  // The edges start inverted, so the first covered row sets all four. Rows run top-down, so the
  // last covered row sets bottom.
  PF_Rect r{world.width, world.height, 0, 0};
  for (A_long y = 0; y < world.height; ++y) {
    const ColumnSpan span = CoveredColumns(world, y);
    // An equal first and last means the row has no covered column.
    if (span.first == span.last) continue;
    r.left = std::min(r.left, span.first);
    r.right = std::max(r.right, span.last);
    r.top = std::min(r.top, y);
    r.bottom = y + 1;
  }
  return r;
}

// The part `r` of `world` as a world of its own (not a host buffer's view).
PF_EffectWorld SubWorld(const PF_EffectWorld& world, const PF_Rect& r) {
  // The header is copied, so rowbytes still steps across full parent rows while data starts at the
  // box's corner. The parent's pixels must outlive the sub-world.
  PF_EffectWorld sub = world;
  sub.reserved0 = nullptr;
  sub.data = PixelRow8(world, r.top) + r.left;
  sub.width = r.right - r.left;
  sub.height = r.bottom - r.top;
  sub.extent_hint = PF_Rect{0, 0, sub.width, sub.height};
  return sub;
}

} // namespace

std::unique_ptr<WorldBuffer> NewCompFrame(Host& host, const Composition& comp, double scale_x, double scale_y) {
  const A_long width = ScaledSide(comp.width, scale_x);
  const A_long height = ScaledSide(comp.height, scale_y);
  if (!WorldSizeAllowed(width, height, host.max_world_pixels)) throw FrameError("the composition frame is too large");
  // The background fills every pixel.
  auto frame = std::make_unique<WorldBuffer>(width, height, WorldFormat::kArgb8, WorldStart::kOverwritten);
  // PF_Pixel8 is ordered alpha, red, green, blue, so an opaque background has alpha 255.
  const PF_Pixel8 background = comp.transparent
                                   ? PF_Pixel8{0, 0, 0, 0}
                                   : PF_Pixel8{255, comp.background[0], comp.background[1], comp.background[2]};
  FillWorld(HostThreadPool(host), &background, nullptr, frame->View());
  return frame;
}

void CompositeLayerInto(Host& host, const PF_EffectWorld& layer_world, std::span<const PF_FloatMatrix> world_to_comp,
                        float opacity, BlendMode mode, const PF_EffectWorld& frame) {
  // !(opacity > 0) also rejects a NaN opacity.
  if (layer_world.data == nullptr || !(opacity > 0.0f) || world_to_comp.empty()) return;
  // Only the covered part of the layer is placed: transparent pixels add nothing.
  const PF_Rect covered = CoveredRect(layer_world);
  if (RectIsEmpty(covered)) return;
  std::array<PF_FloatMatrix, 2> placements{};
  const size_t count = std::min(world_to_comp.size(), placements.size());
  for (size_t i = 0; i < count; ++i) {
    const PF_FloatMatrix& m = world_to_comp[i];
    placements[i] = m;
    // The origin moves by (left, top) in rows 0 and 1 of the matrix, so row 2 gains left·row0 +
    // top·row1. With an identity matrix and a box at (10, 5), the translation becomes (10, 5), and
    // sub-pixel (0, 0) lands where layer pixel (10, 5) did.
    for (int c = 0; c < 3; ++c) placements[i].mat[2][c] += covered.left * m.mat[0][c] + covered.top * m.mat[1][c];
  }
  const PF_Err err = CompositeLayer(host, SubWorld(layer_world, covered), std::span(placements.data(), count),
                                    std::min(opacity, 1.0f), mode, frame);
  if (err != PF_Err_NONE) throw FrameError("the layer cannot be composited (error " + std::to_string(err) + ")");
}

} // namespace minihost
