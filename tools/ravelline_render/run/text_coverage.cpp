#include "tools/ravelline_render/run/text_coverage.h"

#include "minihost/shown_text.h"
#include "minihost/text/font.h"
#include "minihost/text/text_layout.h"
#include "minihost/text/utf8_chars.h"
#include "tools/ravelline_render/run/layer_frame_limit.h"
#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {
namespace {

void NoteLayer(const SceneDocument& document, const minihost::Layer& layer, const std::string& layer_path,
               minihost::FontCache& fonts, std::ostream& notes) {
  if (layer.type != minihost::LayerType::kText) return;
  minihost::TextLayout layout;
  try {
    layout = minihost::LayoutText(layer, fonts);
  } catch (const std::runtime_error&) {
    return; // the scene's reading has checked the font; the render says what became of it
  }
  const auto warn = [&](const std::string& key, const std::string& what) {
    notes << "ravelline-render: warning: "
          << SceneErrorText(document, SceneValueError(MemberPath(layer_path, key), what)) << "\n";
  };
  const std::vector<char32_t>& missing = layout.missing;
  for (size_t i = 0; i < missing.size() && i < kMaxMissingCharacterLines; ++i) {
    warn("text", "no installed font has " + minihost::CodePointName(missing[i]) + " (" +
                     minihost::EscapedText(minihost::EncodeUtf8(missing[i])) + "); it shows as a missing-glyph box");
  }
  if (missing.size() > kMaxMissingCharacterLines) {
    warn("text", "and " + std::to_string(missing.size() - kMaxMissingCharacterLines) +
                     " more characters that no installed font has");
  }
  if (layout.lines_left_out > 0) {
    const std::string named = layer_path == "layer" ? "" : "layer " + minihost::QuotedText(layer.name) + ": ";
    const size_t lines = layout.lines.size() + layout.lines_left_out;
    warn("box", named + std::to_string(layout.lines_left_out) + " of the " + std::to_string(lines) +
                    " lines of its text lie below the box and are not drawn");
  }
}

} // namespace

void NoteTextShortfalls(const SceneDocument& document, const SceneSetup& setup, std::ostream& notes) {
  minihost::FontCache fonts;
  if (!setup.layered) {
    NoteLayer(document, setup.layer, SceneLayerPath(document, "", 0), fonts, notes);
    return;
  }
  for (size_t i = 0; i < setup.comp.layers.size(); ++i)
    NoteLayer(document, setup.comp.layers[i], SceneLayerPath(document, "", i), fonts, notes);
  for (const auto& [name, comp] : setup.compositions) {
    for (size_t i = 0; i < comp.layers.size(); ++i)
      NoteLayer(document, comp.layers[i], SceneLayerPath(document, name, i), fonts, notes);
  }
}

} // namespace ravelline_render
