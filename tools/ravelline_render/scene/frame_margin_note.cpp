/*
 * Writes a warning, without stopping the load, for each layer that sets frame_margin: the single
 * "layer" at the document's top, each entry of its top-level "layers", and the "layers" of each
 * member of "compositions". Each line goes through SceneErrorText, so it names the file or the
 * --set override that put the key there, followed by the key's path.
 */
#include "tools/ravelline_render/scene/frame_margin_note.h"

#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {
namespace {

void NoteLayer(const SceneDocument& document, const JsonNode& layer, std::ostream& notes) {
  const std::optional<JsonNode> margin = FindMember(layer, "frame_margin");
  if (!margin) return;
  const std::string what =
      "ignored: the host draws a text layer into the composition's frame with its transform applied, so no margin "
      "is needed; remove the key";
  // The SceneValueError is built only to get SceneErrorText's wording and is never thrown, so a
  // scene with the key still loads.
  notes << "ravelline-render: warning: " << SceneErrorText(document, SceneValueError(margin->path, what)) << "\n";
}

void NoteLayers(const SceneDocument& document, const std::optional<JsonNode>& layers, std::ostream& notes) {
  if (!layers) return;
  for (size_t i = 0; i < (*layers)->size(); ++i) NoteLayer(document, ElementAt(*layers, i), notes);
}

} // namespace

void NoteFrameMargins(const SceneDocument& document, std::ostream& notes) {
  const JsonNode root = DocumentRoot(document.json);
  if (const std::optional<JsonNode> layer = FindMember(root, "layer")) NoteLayer(document, *layer, notes);
  NoteLayers(document, FindMember(root, "layers"), notes);
  const std::optional<JsonNode> compositions = FindMember(root, "compositions");
  if (!compositions) return;
  for (const auto& item : (*compositions)->items()) {
    NoteLayers(document, FindMember(*FindMember(*compositions, item.key()), "layers"), notes);
  }
}

} // namespace ravelline_render
