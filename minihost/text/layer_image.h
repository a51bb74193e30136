// The layer's own image: what the layer shows before any effect, rasterised
// from the same layout whose outlines the host hands out. A text layer is its
// glyph outlines filled in the fill colour (anti-aliased, non-zero winding);
// a solid layer is a rectangle of its colour from (0, 0) to its size.
#pragma once

#include <array>
#include <cstdint>

#include "minihost/project.h"
#include "minihost/text/glyph_outlines.h"
#include "minihost/text/text_cache.h"
#include "pf_basic.h"
#include "pf_world.h"

typedef struct _cairo cairo_t; // as cairo.h declares it; the library is the host's own

namespace minihost {

// Whole pixels, right and bottom exclusive.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

// The smallest rectangle of whole pixels that holds the box.
PixelRect EnclosingPixels(const Box& box);

// The box in layer pixels that holds the layer's image; empty for text
// without glyph contours. Throws FontError.
Box LayerBounds(const Layer& layer, TextCache& cache);

// An 8-bit straight-alpha buffer (PF_Pixel: alpha, red, green, blue) and where
// the layer lands in it: layer point (x, y) is drawn at buffer point
// (x, y, 1) . layer_to_target (row vectors, translation in the last row), and
// buffer pixel (i, j) covers the buffer points [i, i + 1) x [j, j + 1). A
// layer drawn in its own pixels has the render's downsample there; a
// continuously rasterized layer has its transform to the composition too
// (minihost/render/layer_frame.h).
struct RasterTarget {
  PF_Pixel* pixels = nullptr;
  A_long rowbytes = 0;
  int width = 0, height = 0;
  PF_FloatMatrix layer_to_target{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};

// Every pixel of the target is written: covered pixels carry the colour and
// their coverage as alpha, the others are transparent black. A matrix that
// flattens the layer (a scale of 0) or is not finite covers nothing. False
// (and the target left untouched) when the target is unusable or too large
// to draw.
bool RasterizeOutlines(const std::vector<Outline>& outlines, std::array<uint8_t, 3> color, const RasterTarget& target);
bool RasterizeLayer(const Layer& layer, TextCache& cache, const RasterTarget& target); // throws FontError

// Adds `outline` to cr's path as one closed run of cubic segments.
void AddOutlinePath(cairo_t* cr, const Outline& outline);

// The outline of a solid layer: its rectangle as one closed path.
Outline SolidOutline(const Layer& layer);

} // namespace minihost
