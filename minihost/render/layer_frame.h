// The layer frame: the pixels of the layer that the layer's image covers, and
// with it the effect's input and output worlds and the outlines the host hands
// to the effect.
//
// A text layer's frame is the composition frame as the layer's anchor point
// and position place it at the frame's time: world pixel (i, j) covers the
// layer pixels [origin_x + i, origin_x + i + 1) x [origin_y + j, origin_y + j + 1)
// with origin = anchor point - position (x and y). So a layer at 100 % and
// unrotated lies in its world where it lies in the composition, and the
// anchor point's world pixel is the position: effects that scale about the
// layer's position in their output pixels scale about the anchor point. The
// frame is at least the composition's size and reaches further right and down
// when the glyphs, plus `frame_margin`, do; glyphs placed left of or above the
// composition's corner fall outside it. Layer pixels are those of the text
// layout (the origin on the first baseline, minihost/text/text_layout.h), so
// geometry in layer pixels lands in the world at (x - origin_x, y - origin_y).
//
// A solid layer's frame is the solid itself: origin (0, 0), its size. For a
// layer with a parent, "position" above is where the parent chain puts the
// anchor point in the composition.
//
// At a downsample (sx, sy) the frame is scaled about the layer origin: the
// world is ceil(width * sx) x ceil(height * sy) and its corner lies on the
// scaled layer point (origin_x * sx, origin_y * sy).
#pragma once

#include "aegp_types.h"
#include "minihost/project.h"
#include "minihost/text/layer_image.h"
#include "minihost/text/text_cache.h"
#include "pf_world.h"

namespace minihost {

class Host;

struct FrameGeometry {
  double origin_x = 0.0; // the layer pixel at the world's corner, full resolution
  double origin_y = 0.0;
  double scale_x = 1.0; // the downsample factors
  double scale_y = 1.0;
  A_long width = 1; // the world's size at the downsample
  A_long height = 1;
};

// The layer pixel at the frame's corner at `comp_seconds`.
// A side of a frame at a downsample, at least 1. A side that an A_long cannot
// hold, or that is not a number, is given as the largest A_long, which no
// world allows.
A_long ScaledSide(double extent, double scale);

Vec2 LayerFrameOrigin(const Composition& comp, const Layer& layer, double comp_seconds);
Vec2 LayerFrameOrigin(const Project& project, double comp_seconds); // the single-layer scene's layer
// The same at the host's frame (minihost/render/host_frame.h): where outlines
// handed to the effect are measured from.
Vec2 HostLayerFrameOrigin(Host& host);

// The frame of `layer` of `comp` at `comp_seconds` and a downsample. Image
// and video layers: their frame's size; precompositions: the inner
// composition's size; both with origin (0, 0). Throws FontError.
FrameGeometry LayerFrameAt(const Project& project, const Composition& comp, const Layer& layer, TextCache& cache,
                           double comp_seconds, double scale_x, double scale_y);
// The same for the single-layer scene's layer.
FrameGeometry LayerFrameAt(const Project& project, TextCache& cache, double comp_seconds, double scale_x,
                           double scale_y);

// What the rasteriser needs to draw the layer's image into `world`.
RasterTarget RasterTargetFor(const FrameGeometry& geometry, const PF_EffectWorld& world);

// Maps a pixel of the layer's world onto the composition frame at the same
// downsample, with the layer's layer-to-composition matrix (row vectors):
// translate(origin * s) . scale(1 / s) . plane(layer_to_comp) . scale(s).
PF_FloatMatrix WorldToCompMatrix(const FrameGeometry& geometry, const A_Matrix4& layer_to_comp);

} // namespace minihost
