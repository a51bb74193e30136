/*
 * Draws a layer into the host's 8-bit pixels: a solid as one rectangle outline, and a text layer
 * as its cached glyph outlines. RasterizeOutlines fills all outlines in one pass with the nonzero
 * winding rule, into a cairo alpha mask held in pooled memory, through the target's
 * layer-to-target matrix. It then writes each pixel as the layer's colour, with the mask's
 * coverage as alpha. Bounds come from the same sources: the solid's size, or the cached text's
 * box.
 */
#include "minihost/text/layer_image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>
#include <optional>

#include "minihost/pixels/world_pool.h"

namespace minihost {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Refuses a target whose rows are narrower than its width in PF_Pixel.
bool Usable(const RasterTarget& t) {
  return t.pixels != nullptr && t.width > 0 && t.height > 0 && t.rowbytes >= A_long(t.width * sizeof(PF_Pixel));
}

// The target's matrix as cairo holds one; false when it flattens the layer or
// is not finite, so that nothing can be drawn through it.
bool DrawingMatrix(const PF_FloatMatrix& m, cairo_matrix_t* out) {
  // Row i holds where axis i goes, and row 2 holds the translation, which becomes cairo's x0 and
  // y0.
  cairo_matrix_init(out, m.mat[0][0], m.mat[0][1], m.mat[1][0], m.mat[1][1], m.mat[2][0], m.mat[2][1]);
  const double entries[] = {out->xx, out->yx, out->xy, out->yy, out->x0, out->y0};
  if (!std::all_of(std::begin(entries), std::end(entries), [](double v) { return std::isfinite(v); })) return false;
  // The inverse is computed only to test it: a matrix that cannot be inverted maps the layer to a
  // line or a point.
  cairo_matrix_t inverse = *out;
  return cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS;
}

// Rows are rowbytes apart, which may be more than width times the pixel size. The operands are
// widened before they are multiplied.
PF_Pixel* TargetRow(const RasterTarget& target, int j) {
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<char*>(target.pixels) + size_t(j) * size_t(target.rowbytes));
}

} // namespace

// Segment k ends at vertex k + 1, wrapping, so the last curve comes back to vertex 0 before the
// path closes.
void AddOutlinePath(cairo_t* cr, const Outline& outline) {
  const auto& v = outline.vertices;
  if (v.empty()) return;
  cairo_move_to(cr, v[0].x, v[0].y);
  for (size_t k = 0; k < v.size(); ++k) {
    const CubicSegment s = OutlineSegment(outline, k);
    cairo_curve_to(cr, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.p1.x, s.p1.y);
  }
  cairo_close_path(cr);
}

// Floors the minimum and ceils the maximum so that partly covered pixels count. Example: x from
// 1.2 to 3.5 gives 1 to 4.
PixelRect EnclosingPixels(const Box& box) {
  if (box.empty) return PixelRect{};
  return PixelRect{int(std::floor(box.min_x)), int(std::floor(box.min_y)), int(std::ceil(box.max_x)),
                   int(std::ceil(box.max_y))};
}

Outline SolidOutline(const Layer& layer) {
  const double w = layer.solid_width, h = layer.solid_height;
  return OutlineFromSegments({StraightSegment({0, 0}, {w, 0}), StraightSegment({w, 0}, {w, h}),
                              StraightSegment({w, h}, {0, h}), StraightSegment({0, h}, {0, 0})});
}

// A solid with no area gives an empty box; text bounds come from the cache.
Box LayerBounds(const Layer& layer, TextCache& cache) {
  if (layer.type == LayerType::kSolid) {
    Box box;
    if (layer.solid_width > 0 && layer.solid_height > 0) {
      box.Add(0, 0);
      box.Add(layer.solid_width, layer.solid_height);
    }
    return box;
  }
  return cache.Text(layer)->bounds;
}

bool RasterizeOutlines(const std::vector<Outline>& outlines, std::array<uint8_t, 3> color, const RasterTarget& target) {
  if (!Usable(target)) return false;
  cairo_matrix_t layer_to_target;
  // When the matrix is unusable, the target is cleared to transparent and the call still returns
  // true, since nothing of the layer would show.
  if (!DrawingMatrix(target.layer_to_target, &layer_to_target)) {
    for (int j = 0; j < target.height; ++j) std::fill_n(TargetRow(target, j), target.width, PF_Pixel{0, 0, 0, 0});
    return true;
  }
  // Coverage is drawn into an alpha mask; the colour is the same everywhere,
  // so the straight pixels are the colour with the coverage as alpha.
  // Its memory is the host's pool's: a fresh mask a frame would be pages the
  // system maps and clears again every frame.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, target.width);
  // cairo gives a negative stride for a width it cannot handle.
  if (stride <= 0) return false;
  std::optional<PooledBytes> memory;
  try {
    // A failed pool allocation is reported as false instead of being thrown.
    memory.emplace(size_t(stride) * size_t(target.height), true);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> mask(
      cairo_image_surface_create_for_data(memory->data(), CAIRO_FORMAT_A8, target.width, target.height, stride));
  // The stride comes from cairo itself, so the surface's rows match the reading loop below.
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return false;
  {
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(mask.get()));
    // Outlines are in layer pixels, and the transform carries them into target pixels as they are
    // filled.
    cairo_transform(cr.get(), &layer_to_target);
    cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
    // All outlines form one path and one fill, so overlapping contours combine under the winding
    // rule instead of stacking coverage.
    for (const Outline& outline : outlines) AddOutlinePath(cr.get(), outline);
    // An opaque source makes the mask value equal the coverage alone.
    cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
    cairo_fill(cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
  }
  // Flushing makes cairo's drawing visible in the memory before it is read directly.
  cairo_surface_flush(mask.get());
  const unsigned char* coverage = memory->data();
  for (int j = 0; j < target.height; ++j) {
    const unsigned char* src = coverage + size_t(j) * size_t(stride);
    PF_Pixel* dst = TargetRow(target, j);
    for (int i = 0; i < target.width; ++i) {
      // PF_Pixel's fields are alpha, red, green and blue in that order. Colour is written at full
      // value with coverage as alpha, and zero coverage becomes fully transparent black.
      dst[i] = src[i] == 0 ? PF_Pixel{0, 0, 0, 0} : PF_Pixel{src[i], color[0], color[1], color[2]};
    }
  }
  return true;
}

// Both layer kinds go through RasterizeOutlines, so the target is written in full either way, even
// when there is no area to fill.
bool RasterizeLayer(const Layer& layer, TextCache& cache, const RasterTarget& target) {
  if (layer.type == LayerType::kSolid) {
    std::vector<Outline> rectangle;
    if (layer.solid_width > 0 && layer.solid_height > 0) rectangle.push_back(SolidOutline(layer));
    return RasterizeOutlines(rectangle, layer.solid_color, target);
  }
  return RasterizeOutlines(cache.Text(layer)->outlines, layer.fill_color, target);
}

} // namespace minihost
