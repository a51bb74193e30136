// What to say when a text layer's frame is larger than the host allocates.
// A text layer's frame is the composition's frame at the downsample (the host
// draws the layer with its transform applied, minihost/render/layer_frame.h);
// a world may be at most kMaxWorldSide pixels a side and the host's pixel
// budget in all.
#pragma once

#include <optional>
#include <string>

#include "minihost/host.h"
#include "tools/ravelline_render/scene/scene_document.h"

namespace ravelline_render {

// The JSON path of layer `index` of the composition named `comp` ("" for the
// main one) in `document`: "layer" for the single-layer form's layer,
// "layers[2]", "compositions.ticker.layers[0]".
std::string SceneLayerPath(const SceneDocument& document, const std::string& comp, size_t index);

// The one-line message when text layer `index` of `comp` (named `comp_name`,
// "" for the main one) has a frame beyond the limit at frame `frame` (1-based)
// of its composition and the downsample: the scene file, the layer's JSON
// path, the frame's size, the limit and the keys that drive it. None when
// its frame is within the limit, the layer is no text layer or does not show
// then. Throws FontError.
std::optional<std::string> TextLayerFrameLimitText(const SceneDocument& document, minihost::Host& host,
                                                   const std::string& comp_name, size_t index, int frame,
                                                   int downsample);
// The same for the first such layer of the main composition.
std::optional<std::string> LayerFrameLimitText(const SceneDocument& document, minihost::Host& host, int frame,
                                               int downsample);
// The same at the first frame from `first` to `last` where there is one.
std::optional<std::string> FirstLayerFrameLimitText(const SceneDocument& document, minihost::Host& host, int first,
                                                    int last, int downsample);

} // namespace ravelline_render
