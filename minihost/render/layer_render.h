// The layer's own image, as the effect sees it at its input: the text filled
// in its fill colour (or the solid), drawn into a fresh 8-bit world of the
// layer frame (minihost/render/layer_frame.h) at a composition time and a
// downsample. The layer's content does not animate; a text layer is drawn
// with its transform at that time.
#pragma once

#include <memory>
#include <span>
#include <stdexcept>

#include "minihost/pixels/world_buffer.h"
#include "minihost/render/layer_frame.h"
#include "pf_world.h"

namespace minihost {

class Host;

// A host-side failure to produce a frame (not a module's error).
class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LayerImage {
  FrameGeometry geometry;
  std::unique_ptr<WorldBuffer> world;
};

// Throws FontError when the layer's font cannot be found, FrameError when the
// world is too large or cannot be drawn. Text and solid layers.
LayerImage RenderLayerImage(Host& host, const Composition& comp, const Layer& layer, double comp_seconds,
                            double scale_x, double scale_y);
// The same for the calling thread's target layer (minihost/render/host_frame.h).
LayerImage RenderLayerImage(Host& host, double comp_seconds, double scale_x, double scale_y);

// A composition frame at a downsample: its background colour, or transparent
// black for a transparent composition. Throws FrameError when it is too large.
std::unique_ptr<WorldBuffer> NewCompFrame(Host& host, const Composition& comp, double scale_x, double scale_y);

// `layer_world` composited into `frame` with `opacity` (0 to 1) and `mode`,
// placed by `world_to_comp` (bilinear sampling): one matrix, or the matrices
// at the shutter's opening and closing, between which the layer is averaged
// (motion blur). Pixels stay straight colour, so the edges of a transparent
// frame keep the layer's own colour. Throws FrameError.
void CompositeLayerInto(Host& host, const PF_EffectWorld& layer_world, std::span<const PF_FloatMatrix> world_to_comp,
                        float opacity, BlendMode mode, const PF_EffectWorld& frame);

} // namespace minihost
