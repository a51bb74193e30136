// Lays a text layer's text out in the layer's own pixel frame (x right, y down).
//
// The text is cut into paragraphs at its paragraph separators ("\n", "\r\n",
// "\r", U+2029, U+0085 and the other separators of the bidirectional
// algorithm). Each paragraph takes its direction from its first strong
// character unless the layer sets one, and the Unicode bidirectional
// algorithm (minihost/text/bidi_paragraph.h) gives every character its level.
// The paragraph breaks into lines (minihost/text/line_breaks.h): point text
// only where a line must end (U+2028, U+000B, U+000C), paragraph text also
// where a line would grow wider than its box. Each line is then ordered for
// display on its own and cut into runs of one direction, one script
// (minihost/text/script_runs.h) and one font (minihost/text/font_runs.h), each
// shaped on its own in its direction and script.
//
// The layer frame of point text: the origin lies on the first line's baseline,
// at the line's start for left-justified text, at its middle for centred text
// and at its end for right-justified text. Every line is justified on its own
// about x = 0, and line k's baseline lies k x line_spacing x font_size below
// the first. The layer's anchor point and position then place the text in the
// composition (an anchor point of (0, 0) puts the origin at the position).
//
// Paragraph text (a layer with a box of width w and height h): the box is
// centred on the origin, from (-w/2, -h/2) to (w/2, h/2). Each paragraph
// wraps into lines at most w wide; each line is justified in the box: at its
// left edge, its middle or its right edge. Spaces at a wrapped line's end
// hang: they count for neither its width nor its justification. The first
// baseline lies the font's ascender below the box's top, the next ones
// line_spacing x font_size apart; a line whose descender would reach below
// the box's bottom is not laid out, nor is any after it: the layout counts
// them.
//
// Every character is drawn by the layer's font when it has it, otherwise by
// the installed font that stands in for it (minihost/text/font_runs.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "minihost/project.h"
#include "minihost/text/font.h"

namespace minihost {

struct PlacedGlyph {
  uint32_t glyph_id = 0;
  uint32_t cluster = 0; // byte offset in the layer's text of the glyph's first character
  int line = 0;
  size_t font = 0;     // index in the layout's fonts
  double x = 0, y = 0; // the glyph's origin in layer pixels (y on the baseline)
  double advance = 0;  // shaped advance in pixels (kerning included), to the right
};

struct TextLine {
  double baseline_y = 0;
  double start_x = 0; // where the line's first glyph starts
  double width = 0;   // sum of the shaped advances
  size_t first_glyph = 0;
  size_t glyph_count = 0;
};

struct TextLayout {
  std::shared_ptr<const Font> font;               // the layer's font; null for a layer without text
  std::vector<std::shared_ptr<const Font>> fonts; // the fonts glyphs are drawn with; the layer's first
  double font_size = 0;                           // pixels per em
  double scale = 0;                               // pixels per font unit of the layer's font
  // In visual order: left to right along each line, lines from the top. A
  // line of left-to-right text holds its glyphs in text order.
  std::vector<PlacedGlyph> glyphs;
  std::vector<TextLine> lines;
  std::vector<char32_t> missing; // characters no installed font has, each once
  size_t lines_left_out = 0;     // lines of paragraph text below its box, not laid out
};

// Splits text at its paragraph separators ("\n", "\r\n", "\r", U+2029,
// U+0085, U+001C to U+001E); always one paragraph at least.
std::vector<std::string_view> SplitParagraphs(std::string_view text);
// Where a line of the given width starts for a justification: about x = 0,
// or in a box of width `box_width` centred on it.
double LineStartX(Justification justification, double width);
double BoxLineStartX(Justification justification, double width, double box_width);

// A solid layer, or a text layer whose font size is not positive, gives an
// empty layout. Throws FontError when the layer's font cannot be found.
TextLayout LayoutText(const Layer& layer, FontCache& fonts);
TextLayout LayoutText(const Layer& layer); // opens the font afresh

} // namespace minihost
