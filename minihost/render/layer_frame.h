// The layer frame: the pixels of the layer that the layer's image covers, and
// with it the effect's input and output worlds and the outlines the host hands
// to the effect.
//
// A text layer's frame starts from the composition frame as the layer's anchor
// point and position place it at the frame's time (its composition-aligned
// frame): layer pixel p lies on world pixel p - aligned, with aligned = anchor
// point - where the anchor point lands in the composition (the position, for a
// layer without a parent). So a layer at 100 % and unrotated lies in its world
// where it lies in the composition, and the anchor point's world pixel is the
// position: effects that scale about the layer's position in their output
// pixels scale about the anchor point. The frame then reaches as far as the
// glyphs plus `frame_margin` do on every side: to the right and below by
// growing, to the left and above by whole world pixels (reach_x, reach_y),
// which the host tells the effect as pre_effect_source_origin, the world pixel
// of the aligned corner. No glyph is cut off by the frame, however the layer
// is moved, scaled or rotated. Layer pixels are those of the text layout (the
// origin on the first baseline, minihost/text/text_layout.h), so geometry in
// layer pixels lands in the world at (x - origin_x, y - origin_y).
//
// A solid layer's frame is the solid itself: origin (0, 0), its size; a
// footage layer's is its frame's size, a precomposition's its composition's.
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
  // World pixels by which a text layer's frame reaches left of and above its
  // composition-aligned corner, so that no glyph is cut off there; the
  // composition-aligned corner lies on world pixel (reach_x, reach_y).
  A_long reach_x = 0;
  A_long reach_y = 0;
};

// The layer pixel at the frame's corner at `comp_seconds`.
// A side of a frame at a downsample, at least 1. A side that an A_long cannot
// hold, or that is not a number, is given as the largest A_long, which no
// world allows.
A_long ScaledSide(double extent, double scale);

// The layer pixel at the corner of a text layer's composition-aligned frame:
// anchor point - where the anchor point lands (below); (0, 0) for other layers.
Vec2 CompAlignedOrigin(const Composition& comp, const Layer& layer, double comp_seconds);
Vec2 LayerFrameOrigin(const Project& project, double comp_seconds); // the single-layer scene's layer, aligned
// The layer pixel at the corner of the layer's frame at the host's time and
// the calling thread's command downsample (minihost/render/host_frame.h):
// where outlines handed to the effect are measured from.
Vec2 HostLayerFrameOrigin(Host& host, const Composition& comp, const Layer& layer);
Vec2 HostLayerFrameOrigin(Host& host); // of the calling thread's target layer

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
