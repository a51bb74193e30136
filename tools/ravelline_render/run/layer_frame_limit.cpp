/*
 * Checks, before the host renders a text layer, whether that layer's frame would exceed what the
 * host can allocate, and words the error against the scene's JSON path. TextLayerFrameLimitText
 * checks one layer at one frame. LayerFrameLimitText scans the main composition's layers, and
 * FirstLayerFrameLimitText scans a frame range; both stop at the first message.
 */
#include "tools/ravelline_render/run/layer_frame_limit.h"

#include <algorithm>

#include "minihost/pixels/world_buffer.h"
#include "minihost/render/layer_frame.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {

// The single-layer form has no "layers" member, so its one layer is "layer" whatever the index.
std::string SceneLayerPath(const SceneDocument& document, const std::string& comp, size_t index) {
  if (!FindMember(DocumentRoot(document.json), "layers")) return "layer";
  const std::string layers = comp.empty() ? "layers" : MemberPath(MemberPath("compositions", comp), "layers");
  return layers + "[" + std::to_string(index) + "]";
}

std::optional<std::string> TextLayerFrameLimitText(const SceneDocument& document, minihost::Host& host,
                                                   const std::string& comp_name, size_t index, int frame,
                                                   int downsample) {
  const minihost::Project& project = host.project();
  const minihost::Composition* comp = project.FindComposition(comp_name);
  // An unknown composition or an index past its layers gives no message rather than an error.
  if (comp == nullptr || index >= comp->layers.size()) return std::nullopt;
  const minihost::Layer& layer = comp->layers[index];
  // The 1-based frame becomes a 0-based composition time: frame 1 is time 0.
  const double seconds = minihost::Seconds(minihost::CompTimeOfFrame(*comp, frame - 1));
  if (layer.type != minihost::LayerType::kText || !layer.Shows(seconds)) return std::nullopt;
  // A downsample of 2 gives a scale of 0.5 on both axes.
  const double scale = 1.0 / downsample;
  const minihost::FrameGeometry geometry = minihost::LayerFrameAt(project, *comp, layer, scale, scale);
  // The host's own budget counts only up to kMaxWorldPixels.
  const std::int64_t most_pixels = std::min(host.max_world_pixels, minihost::kMaxWorldPixels);
  if (minihost::WorldSizeAllowed(geometry.width, geometry.height, most_pixels)) return std::nullopt;
  const std::string what = "frame " + std::to_string(frame) + ": the text layer's frame is " +
                           std::to_string(geometry.width) + " x " + std::to_string(geometry.height) +
                           " pixels, beyond the host's limit of " + std::to_string(minihost::kMaxWorldSide) +
                           " pixels a side and " + std::to_string(most_pixels) +
                           " pixels in all; the frame is the composition's: lower the composition's width or height";
  return SceneErrorText(document, SceneValueError(SceneLayerPath(document, comp_name, index), what));
}

std::optional<std::string> LayerFrameLimitText(const SceneDocument& document, minihost::Host& host, int frame,
                                               int downsample) {
  // Only the main composition is scanned, by passing "" as its name.
  for (size_t i = 0; i < host.project().comp.layers.size(); ++i) {
    if (auto text = TextLayerFrameLimitText(document, host, "", i, frame, downsample)) return text;
  }
  return std::nullopt;
}

std::optional<std::string> FirstLayerFrameLimitText(const SceneDocument& document, minihost::Host& host, int first,
                                                    int last, int downsample) {
  // The range is inclusive and the scan stops at the first frame with a message. A range with
  // first > last checks nothing.
  for (int frame = first; frame <= last; ++frame) {
    if (auto text = LayerFrameLimitText(document, host, frame, downsample)) return text;
  }
  return std::nullopt;
}

} // namespace ravelline_render
