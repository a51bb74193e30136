// What to say when a text layer's frame is larger than the host allocates.
// A text layer's frame holds the composition frame where the layer's
// position and anchor point place it and the layer's glyphs (its text at its
// font size, wrapped in its box if it has one) plus frame_margin on every
// side (minihost/render/layer_frame.h); a world may be at most
// kMaxWorldSide pixels a side and the host's pixel budget in all.
#pragma once

#include <optional>
#include <string>

#include "minihost/host.h"
#include "tools/ravelline_render/scene_document.h"

namespace ravelline_render {

// The one-line message for the first text layer of the main composition
// whose frame at `frame` (1-based) and the downsample is beyond the limit:
// the scene file, the layer's JSON path, the frame's size, the limit and the
// keys that drive it. None when no text layer of the main composition is.
std::optional<std::string> LayerFrameLimitText(const SceneDocument& document, minihost::Host& host, int frame,
                                               int downsample);

} // namespace ravelline_render
