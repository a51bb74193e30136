// The font of every character of a layer's text, as a host's text engine
// picks it: the layer's own font for every character it has; for one it
// lacks, the installed font fontconfig finds nearest (FontCache::FallbackFor).
// Marks, joiners and variation selectors stay with the character before them
// when its font has them, so a cluster is shaped by one font. Characters that
// draw nothing (controls, format characters) stay with the run they are in.
// A character no installed font has stays with the layer's font, which draws
// its missing-glyph box, and is listed as missing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "minihost/text/font.h"

namespace minihost {

struct FontRun {
  size_t begin = 0, end = 0; // byte offsets in the text
  std::shared_ptr<const Font> font;
};

struct FontRuns {
  std::vector<FontRun> runs;     // in text order, covering the text
  std::vector<char32_t> missing; // characters no installed font has, each once, in text order
};

// True for a character that draws nothing of its own: controls, format
// characters (joiners, direction marks), line and paragraph separators and
// variation selectors.
bool DrawsNothing(char32_t c);
// True for a character that belongs to the one before it: a mark, a joiner,
// a variation selector or an emoji modifier.
bool JoinsPrevious(char32_t c);

// `font_name` is the layer's font (family pattern or path). Throws FontError
// when it cannot be opened.
FontRuns SplitFontRuns(std::string_view text, const std::string& font_name, FontCache& fonts);

} // namespace minihost
