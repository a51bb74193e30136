/*
 * Warns about text that will not draw as written, and gathers missing characters for font advice.
 * NoteTextShortfalls lays out each text layer that ForEachLayer visits and warns on missing
 * glyphs, drawn control characters and lines below the box. MissingCharacters collects across all
 * layers the characters no font has, leaving out control characters. MissingScripts groups such
 * characters by Unicode script with the rows using them, and Note writes one line per script with
 * a package from FontPackageFor. One FontCache serves every layer of a call.
 */
#include "tools/ravelline_render/run/text_coverage.h"

#include <unicode/uscript.h>

#include <algorithm>
#include <vector>

#include "minihost/shown_text.h"
#include "minihost/text/font.h"
#include "minihost/text/line_breaks.h"
#include "minihost/text/text_layout.h"
#include "minihost/text/utf8_chars.h"
#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/run/layer_frame_limit.h"
#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {
namespace {

// A control character (U+0000 to U+001F, U+007F to U+009F) other than the
// line breaks: the layout gives it no meaning, and a font has no glyph for it.
bool IsDrawnControl(char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  // Line breaks are excluded: LF, CR, U+001C to U+001E, U+0085, and whatever EndsLine accepts. A
  // tab, U+0009, counts as a drawn control, and U+000A does not.
  const bool breaks = c == '\n' || c == '\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || minihost::EndsLine(c);
  return control && !breaks;
}

// The control characters of `text` that `font` has no glyph for, each once,
// in order: the host draws them as missing-glyph boxes too.
std::vector<char32_t> BoxedControls(const std::string& text, const minihost::Font& font) {
  std::vector<char32_t> boxed;
  for (const minihost::Utf8Char& ch : minihost::DecodeUtf8(text)) {
    // Only controls the layer's own font lacks are kept, each once, in first-seen order.
    if (IsDrawnControl(ch.value) && !font.HasCharacter(ch.value) &&
        std::find(boxed.begin(), boxed.end(), ch.value) == boxed.end())
      boxed.push_back(ch.value);
  }
  return boxed;
}

void NoteLayer(const SceneDocument& document, const minihost::Layer& layer, const std::string& layer_path,
               minihost::FontCache& fonts, std::ostream& notes, bool name_missing) {
  if (layer.type != minihost::LayerType::kText) return;
  minihost::TextLayout layout;
  try {
    layout = minihost::LayoutText(layer, fonts);
    // Boxed controls join layout.missing without duplicates, so the warnings below cover both the
    // layout's missing characters and those controls.
    for (const char32_t c : BoxedControls(layer.text, *fonts.Get(layer.font))) {
      if (std::find(layout.missing.begin(), layout.missing.end(), c) == layout.missing.end())
        layout.missing.push_back(c);
    }
  } catch (const std::runtime_error&) {
    // A failed layout or font lookup skips all of this layer's warnings.
    return; // the scene's reading has checked the font; the render says what became of it
  }
  const auto warn = [&](const std::string& key, const std::string& what) {
    notes << "ravelline-render: warning: "
          << SceneErrorText(document, SceneValueError(MemberPath(layer_path, key), what)) << "\n";
  };
  std::vector<char32_t> missing = layout.missing;
  // Without name_missing, only control characters stay, and other missing characters get no line
  // for this layer.
  if (!name_missing) std::erase_if(missing, [](char32_t c) { return !IsDrawnControl(c); });
  // Lines are capped. If the limit were 5 and 8 characters were missing, five lines would be
  // followed by "and 3 more".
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
    // A layer path of exactly "layer" gets no prefix; any other path is led by the layer's quoted
    // name.
    const std::string named = layer_path == "layer" ? "" : "layer " + minihost::QuotedText(layer.name) + ": ";
    // The total counts drawn and left-out lines: 3 drawn and 2 left out reads "2 of the 5 lines".
    const size_t lines = layout.lines.size() + layout.lines_left_out;
    warn("box", named + std::to_string(layout.lines_left_out) + " of the " + std::to_string(lines) +
                    " lines of its text lie below the box and are not drawn");
  }
}

// Every text layer of the scene, with its path.
template <typename Visit>
void ForEachLayer(const SceneDocument* document, const SceneSetup& setup, Visit visit) {
  // An unlayered setup has one layer, visited at index 0. A layered setup visits the main
  // composition's layers, then each named composition's. Without a document every path is empty.
  if (!setup.layered) {
    visit(setup.layer, document ? SceneLayerPath(*document, "", 0) : std::string());
    return;
  }
  for (size_t i = 0; i < setup.comp.layers.size(); ++i)
    visit(setup.comp.layers[i], document ? SceneLayerPath(*document, "", i) : std::string());
  for (const auto& [name, comp] : setup.compositions) {
    for (size_t i = 0; i < comp.layers.size(); ++i)
      visit(comp.layers[i], document ? SceneLayerPath(*document, name, i) : std::string());
  }
}

} // namespace

void NoteTextShortfalls(const SceneDocument& document, const SceneSetup& setup, std::ostream& notes,
                        bool name_missing) {
  minihost::FontCache fonts;
  ForEachLayer(&document, setup, [&](const minihost::Layer& layer, const std::string& path) {
    NoteLayer(document, layer, path, fonts, notes, name_missing);
  });
}

std::vector<char32_t> MissingCharacters(const SceneSetup& setup) {
  minihost::FontCache fonts;
  std::vector<char32_t> missing;
  ForEachLayer(nullptr, setup, [&](const minihost::Layer& layer, const std::string&) {
    if (layer.type != minihost::LayerType::kText) return;
    try {
      for (const char32_t c : minihost::LayoutText(layer, fonts).missing) {
        // Control characters are left out, and each character is kept once across all layers, in
        // first-seen order.
        if (!IsDrawnControl(c) && std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
      }
    } catch (const std::runtime_error&) {
      // the scene's reading has checked the font; the render says what became of it
    }
  });
  return missing;
}

// Han, kana, Hangul and Bopomofo map to the CJK package; Common, Inherited and Unknown map to the
// symbol package; every other script maps to the core package.
std::string FontPackageFor(int script) {
  switch (script) {
  case USCRIPT_HAN:
  case USCRIPT_HIRAGANA:
  case USCRIPT_KATAKANA:
  case USCRIPT_HANGUL:
  case USCRIPT_BOPOMOFO:
    return "fonts-noto-cjk";
  case USCRIPT_COMMON:
  case USCRIPT_INHERITED:
  case USCRIPT_UNKNOWN:
    return "fonts-symbola";
  default:
    return "fonts-noto-core";
  }
}

void MissingScripts::Add(size_t row, const std::vector<char32_t>& missing) {
  for (const char32_t c : missing) {
    UErrorCode error = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(c), &error);
    // When ICU reports an error, the character is counted under USCRIPT_UNKNOWN, so it is reported
    // among symbols.
    Tally& tally = scripts_[U_SUCCESS(error) ? int(script) : int(USCRIPT_UNKNOWN)];
    tally.characters.insert(c);
    tally.rows.insert(row);
  }
}

void MissingScripts::Note(const std::string& source, std::ostream& notes) const {
  for (const auto& [script, tally] : scripts_) {
    const char* name = uscript_getName(UScriptCode(script));
    // Common, Inherited and Unknown print as "(symbols)", with the package said to cover "them".
    // Other scripts print their ICU name, or "?" when ICU gives none.
    const bool named = script != USCRIPT_COMMON && script != USCRIPT_INHERITED && script != USCRIPT_UNKNOWN;
    // The rows are written as ranges by NumberRanges, which is passed 10.
    const std::string rows = NumberRanges({tally.rows.begin(), tally.rows.end()}, 10);
    const size_t count = tally.characters.size();
    notes << "ravelline-render: warning: " << source << ": " << count << (count == 1 ? " character" : " characters")
          << (named ? std::string(" of the ") + (name != nullptr ? name : "?") + " script" : std::string(" (symbols)"))
          << " in " << tally.rows.size() << (tally.rows.size() == 1 ? " row (" : " rows (") << rows
          << ") have no installed font and show as missing-glyph boxes (the first: "
          << minihost::CodePointName(*tally.characters.begin()) << " ("
          << minihost::EscapedText(minihost::EncodeUtf8(*tally.characters.begin())) << ")); Debian's "
          << FontPackageFor(script) << " covers " << (named ? "the script" : "them") << "\n";
  }
}

} // namespace ravelline_render
