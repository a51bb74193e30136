/*
 * Gives each character of a text a font and merges neighbouring characters that share a font into
 * runs. Characters are decoded from UTF-8 and classed by HarfBuzz's default Unicode functions. For
 * each character the current run's font is tried first, then the layer's own font, and only then
 * FontCache::FallbackFor.
 */
#include "minihost/text/font_runs.h"

#include <hb.h>

#include <algorithm>

#include "minihost/text/utf8_chars.h"

namespace minihost {
namespace {

hb_unicode_general_category_t CategoryOf(char32_t c) {
  return hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
}

// Three ranges: the standard variation selectors, their supplement, and the Mongolian free
// variation selectors.
bool IsVariationSelector(char32_t c) {
  return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x180B && c <= 0x180D);
}

} // namespace

bool JoinsPrevious(char32_t c) {
  switch (CategoryOf(c)) {
  case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
  case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
  case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    return true;
  default:
    // Besides marks, this covers the zero-width joiner, variation selectors and the five emoji
    // modifiers U+1F3FB to U+1F3FF.
    return c == 0x200D || IsVariationSelector(c) || (c >= 0x1F3FB && c <= 0x1F3FF);
  }
}

bool DrawsNothing(char32_t c) {
  switch (CategoryOf(c)) {
  case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
  case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
  case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
  case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR:
    return true;
  default:
    return IsVariationSelector(c);
  }
}

FontRuns SplitFontRuns(std::string_view text, const std::string& font_name, FontCache& fonts) {
  FontRuns out;
  const std::shared_ptr<const Font> own = fonts.Get(font_name);
  for (const Utf8Char& ch : DecodeUtf8(text)) {
    // The font of the run the previous character went into, or null for the first character.
    const std::shared_ptr<const Font>* current = out.runs.empty() ? nullptr : &out.runs.back().font;
    std::shared_ptr<const Font> font;
    // A character that draws nothing, or a joining one the current font has, stays in the current
    // run even when the layer's font has it, so a mark stays with its base.
    if (current != nullptr &&
        (DrawsNothing(ch.value) || (JoinsPrevious(ch.value) && (*current)->HasCharacter(ch.value)))) {
      font = *current;
    } else if (own->HasCharacter(ch.value) || DrawsNothing(ch.value)) {
      font = own;
    } else if (auto fallback = fonts.FallbackFor(font_name, ch.value)) {
      font = std::move(fallback);
    } else {
      // A linear search keeps each missing character listed once, in first-seen order.
      font = own;
      if (std::find(out.missing.begin(), out.missing.end(), ch.value) == out.missing.end())
        out.missing.push_back(ch.value);
    }
    // Runs merge only when the shared pointers are equal, not when two Font objects name the same
    // file.
    if (current != nullptr && *current == font) {
      out.runs.back().end = ch.offset + ch.length;
    } else {
      out.runs.push_back(FontRun{ch.offset, ch.offset + ch.length, std::move(font)});
    }
  }
  return out;
}

} // namespace minihost
