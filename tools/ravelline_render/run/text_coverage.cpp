#include "tools/ravelline_render/run/text_coverage.h"

#include "minihost/shown_text.h"
#include "minihost/text/font.h"
#include "minihost/text/font_runs.h"
#include "minihost/text/utf8_chars.h"
#include "tools/ravelline_render/run/layer_frame_limit.h"
#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {
namespace {

void NoteLayer(const SceneDocument& document, const minihost::Layer& layer, const std::string& layer_path,
               minihost::FontCache& fonts, std::ostream& notes) {
  if (layer.type != minihost::LayerType::kText) return;
  std::vector<char32_t> missing;
  try {
    missing = minihost::SplitFontRuns(layer.text, layer.font, fonts).missing;
  } catch (const minihost::FontError&) {
    return; // the scene's reading has checked the font; the render says what became of it
  }
  const std::string path = MemberPath(layer_path, "text");
  const auto warn = [&](const std::string& what) {
    notes << "ravelline-render: warning: " << SceneErrorText(document, SceneValueError(path, what)) << "\n";
  };
  for (size_t i = 0; i < missing.size() && i < kMaxMissingCharacterLines; ++i) {
    const std::string what = "no installed font has " + minihost::CodePointName(missing[i]) + " (" +
                             minihost::EscapedText(minihost::EncodeUtf8(missing[i])) +
                             "); it shows as a missing-glyph box";
    warn(what);
  }
  if (missing.size() > kMaxMissingCharacterLines) {
    const std::string what = "and " + std::to_string(missing.size() - kMaxMissingCharacterLines) +
                             " more characters that no installed font has";
    warn(what);
  }
}

} // namespace

void NoteMissingCharacters(const SceneDocument& document, const SceneSetup& setup, std::ostream& notes) {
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
