// The layer's own image, as the effect sees it at its input: the text filled
// in its fill colour (or the solid), drawn into a fresh 8-bit world of the
// layer frame (minihost/render/layer_frame.h) at a composition time and a
// downsample. The layer's content does not animate; the time places the frame.
#pragma once

#include <memory>
#include <stdexcept>

#include "minihost/pixels/world_buffer.h"
#include "minihost/render/layer_frame.h"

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
// world is too large or cannot be drawn.
LayerImage RenderLayerImage(Host& host, double comp_seconds, double scale_x, double scale_y);

} // namespace minihost
