#include "tools/ravelline_render/run/text_coverage.h"

#include <algorithm>
#include <vector>

#include "minihost/shown_text.h"
#include "minihost/text/font.h"
#include "minihost/text/line_breaks.h"
#include "minihost/text/text_layout.h"
#include "minihost/text/utf8_chars.h"
#include "tools/ravelline_render/run/layer_frame_limit.h"
#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {
namespace {

// A control character (U+0000 to U+001F, U+007F to U+009F) other than the
// line breaks: the layout gives it no meaning, and a font has no glyph for it.
bool IsDrawnControl(char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  const bool breaks = c == '\n' || c == '\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || minihost::EndsLine(c);
  return control && !breaks;
}

// The control characters of `text` that `font` has no glyph for, each once,
// in order: the host draws them as missing-glyph boxes too.
std::vector<char32_t> BoxedControls(const std::string& text, const minihost::Font& font) {
  std::vector<char32_t> boxed;
  for (const minihost::Utf8Char& ch : minihost::DecodeUtf8(text)) {
    if (IsDrawnControl(ch.value) && !font.HasCharacter(ch.value) &&
        std::find(boxed.begin(), boxed.end(), ch.value) == boxed.end())
      boxed.push_back(ch.value);
  }
  return boxed;
}

void NoteLayer(const SceneDocument& document, const minihost::Layer& layer, const std::string& layer_path,
               minihost::FontCache& fonts, std::ostream& notes) {
  if (layer.type != minihost::LayerType::kText) return;
  minihost::TextLayout layout;
  try {
    layout = minihost::LayoutText(layer, fonts);
    for (const char32_t c : BoxedControls(layer.text, *fonts.Get(layer.font))) {
      if (std::find(layout.missing.begin(), layout.missing.end(), c) == layout.missing.end())
        layout.missing.push_back(c);
    }
  } catch (const std::runtime_error&) {
    return; // the scene's reading has checked the font; the render says what became of it
  }
  const auto warn = [&](const std::string& key, const std::string& what) {
    notes << "ravelline-render: warning: "
          << SceneErrorText(document, SceneValueError(MemberPath(layer_path, key), what)) << "\n";
  };
  const std::vector<char32_t>& missing = layout.missing;
  for (size_t i = 0; i < missing.size() && i < kMaxMissingCharacterLines; ++i) {
    const std::string shown =
        minihost::CodePointName(missing[i]) + " (" + minihost::EscapedText(minihost::EncodeUtf8(missing[i])) + ")";
    const std::string what = (IsDrawnControl(missing[i]) ? shown + " is a control character, which no font draws"
                                                         : "no installed font has " + shown) +
                             "; it shows as a missing-glyph box";
    warn("text", what);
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
