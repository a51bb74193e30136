// The layer frame: the world a layer's image is drawn into, which is also the
// effect's input and output world, and where the host places it in the
// composition.
//
// A text layer is continuously rasterized, as the real host renders text: its
// glyphs are drawn with the layer's transform at the frame's time already
// applied (anchor point, scale, rotation, position, through the parent
// chain), into a frame the size of the composition at the downsample. World
// pixel (i, j) covers the composition points [i / sx, (i + 1) / sx) x
// [j / sy, (j + 1) / sy). The layer's effects run on that frame, in
// composition pixels, and the host composites the result into the
// composition as it is, without transforming it again; text outside the
// composition is not drawn. The outlines the host hands to effects are in
// the same frame at full resolution, with the layer's transform at the time
// asked applied (minihost/services/text_services.cpp).
//
// Every other layer is drawn in its own pixels: a solid's frame is the solid
// (its size), a footage layer's its frame's size, a precomposition's its
// composition's, each with its corner on layer pixel (0, 0) and scaled by the
// downsample; the host places the frame with the layer's transform.
#pragma once

#include "aegp_types.h"
#include "minihost/project.h"
#include "pf_world.h"

namespace minihost {

struct FrameGeometry {
  double scale_x = 1.0; // the downsample factors
  double scale_y = 1.0;
  A_long width = 1; // the world's size at the downsample
  A_long height = 1;
  // A continuously rasterized layer's frame: the composition's, with the
  // layer's transform drawn in.
  bool in_composition = false;
};

// A side of a frame at a downsample, at least 1. A side that an A_long cannot
// hold, or that is not a number, is given as the largest A_long, which no
// world allows.
A_long ScaledSide(double extent, double scale);

// The frame of `layer` of `comp` at a downsample: a text layer's is the
// composition's; image and video layers: their frame's size;
// precompositions: the inner composition's size; solids: their size.
FrameGeometry LayerFrameAt(const Project& project, const Composition& comp, const Layer& layer, double scale_x,
                           double scale_y);

// Where a layer pixel (full resolution) lands in its frame's world at
// `comp_seconds`: the downsample, after the layer's transform through its
// parents for a continuously rasterized layer.
PF_FloatMatrix LayerToFrameMatrix(const FrameGeometry& geometry, const Composition& comp, const Layer& layer,
                                  double comp_seconds);

// Maps a pixel of the layer's world, drawn at `drawn_seconds`, onto the
// composition frame at the same downsample, the layer standing where it
// stands at `placed_seconds` (row vectors). A frame of the layer's own pixels:
// scale(1 / s) . plane(layer to composition at placed_seconds) . scale(s). A
// continuously rasterized frame already stands where the layer stood when it
// was drawn: placed then, it maps pixel for pixel onto the composition (the
// identity); placed at another time it moves by the layer's move between
// the two: scale(1 / s) . inverse(plane(at drawn_seconds)) .
// plane(at placed_seconds) . scale(s), the identity when that cannot be
// inverted.
PF_FloatMatrix WorldToCompMatrix(const FrameGeometry& geometry, const Composition& comp, const Layer& layer,
                                 double drawn_seconds, double placed_seconds);

} // namespace minihost
