// Lays a text layer's text out in the layer's own pixel frame (x right, y down).
//
// The layer frame of point text: the origin lies on the first line's baseline,
// at the line's start for left-justified text, at its middle for centred text
// and at its end for right-justified text. Every line is justified on its own
// about x = 0, and line k's baseline lies k x line_spacing x font_size below
// the first. The layer's anchor point and position then place the text in the
// composition (an anchor point of (0, 0) puts the origin at the position).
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
  double x = 0, y = 0; // the glyph's origin in layer pixels (y on the baseline)
  double advance = 0;  // shaped advance in pixels (kerning included)
};

struct TextLine {
  double baseline_y = 0;
  double start_x = 0; // where the line's first glyph starts
  double width = 0;   // sum of the shaped advances
  size_t first_glyph = 0;
  size_t glyph_count = 0;
};

struct TextLayout {
  std::shared_ptr<const Font> font; // null for a layer without text
  double font_size = 0;             // pixels per em
  double scale = 0;                 // pixels per font unit
  std::vector<PlacedGlyph> glyphs;  // in text order, line by line
  std::vector<TextLine> lines;
};

// Splits text at its line breaks ("\n", "\r\n" or "\r"); always one line at least.
std::vector<std::string_view> SplitLines(std::string_view text);
// Where a line of the given width starts for a justification.
double LineStartX(Justification justification, double width);

// A solid layer, or a text layer whose font size is not positive, gives an
// empty layout. Throws FontError when the layer's font cannot be found.
TextLayout LayoutText(const Layer& layer, FontCache& fonts);
TextLayout LayoutText(const Layer& layer); // opens the font afresh

} // namespace minihost
