#include "minihost/text/text_layout.h"

#include <algorithm>

#include "minihost/text/font_runs.h"
#include "minihost/text/line_breaks.h"
#include "minihost/text/utf8_chars.h"

namespace minihost {
namespace {

// A shaped glyph with its font, in pixels; its cluster is a byte offset in
// the piece of text that was shaped.
struct PieceGlyph {
  uint32_t glyph_id = 0;
  uint32_t cluster = 0;
  size_t font = 0;
  double x_advance = 0, y_advance = 0, x_offset = 0, y_offset = 0;
};

// Lays the lines of one layer's text into `layout`.
class LineLayer {
 public:
  LineLayer(const Layer& layer, FontCache& fonts, TextLayout& layout) : layer_(layer), fonts_(fonts), layout_(layout) {}

  // Shapes a piece of the text font run by font run.
  std::vector<PieceGlyph> Shape(std::string_view piece) {
    const FontRuns runs = SplitFontRuns(piece, layer_.font, fonts_);
    for (char32_t c : runs.missing) {
      if (std::find(layout_.missing.begin(), layout_.missing.end(), c) == layout_.missing.end())
        layout_.missing.push_back(c);
    }
    std::vector<PieceGlyph> glyphs;
    for (const FontRun& run : runs.runs) {
      const size_t font = FontIndex(run.font);
      const double scale = layer_.font_size / run.font->units_per_em();
      for (const ShapedGlyph& g : run.font->Shape(piece.substr(run.begin, run.end - run.begin))) {
        glyphs.push_back(PieceGlyph{g.glyph_id, uint32_t(run.begin + g.cluster), font, g.x_advance * scale,
                                    g.y_advance * scale, g.x_offset * scale, g.y_offset * scale});
      }
    }
    return glyphs;
  }

  // Places a shaped piece that starts at `offset` bytes of the text as the
  // next line, at a baseline and a start given its width.
  template <typename StartOf>
  void PlaceLine(const std::vector<PieceGlyph>& glyphs, size_t offset, double baseline_y, StartOf start_of) {
    TextLine line;
    line.baseline_y = baseline_y;
    line.first_glyph = layout_.glyphs.size();
    line.glyph_count = glyphs.size();
    for (const PieceGlyph& g : glyphs) line.width += g.x_advance;
    line.start_x = start_of(line.width);
    double pen_x = line.start_x;
    double pen_y = line.baseline_y;
    for (const PieceGlyph& g : glyphs) {
      PlacedGlyph placed;
      placed.glyph_id = g.glyph_id;
      placed.cluster = uint32_t(offset + g.cluster);
      placed.line = int(layout_.lines.size());
      placed.font = g.font;
      placed.x = pen_x + g.x_offset;
      placed.y = pen_y - g.y_offset; // font y grows upward
      placed.advance = g.x_advance;
      layout_.glyphs.push_back(placed);
      pen_x += g.x_advance;
      pen_y -= g.y_advance;
    }
    layout_.lines.push_back(line);
  }

 private:
  size_t FontIndex(const std::shared_ptr<const Font>& font) {
    const auto it = std::find(layout_.fonts.begin(), layout_.fonts.end(), font);
    if (it != layout_.fonts.end()) return size_t(it - layout_.fonts.begin());
    layout_.fonts.push_back(font);
    return layout_.fonts.size() - 1;
  }

  const Layer& layer_;
  FontCache& fonts_;
  TextLayout& layout_;
};

// The lines one paragraph wraps into, as byte ranges of the paragraph without
// the spaces that hang at their ends; one empty line for an empty paragraph.
std::vector<std::string_view> WrapLines(std::string_view paragraph, const std::vector<PieceGlyph>& shaped,
                                        double width) {
  const std::vector<Utf8Char> chars = DecodeUtf8(paragraph);
  if (chars.empty()) return {paragraph};
  WrapInput input;
  input.advances.assign(chars.size(), 0.0);
  std::vector<size_t> char_at(paragraph.size(), 0); // the character each byte belongs to
  for (size_t i = 0; i < chars.size(); ++i) {
    std::fill_n(char_at.begin() + std::ptrdiff_t(chars[i].offset), chars[i].length, i);
    input.hangs.push_back(HangsAtLineEnd(chars[i].value));
    input.may_split.push_back(i > 0 && !JoinsPrevious(chars[i].value) && chars[i - 1].value != 0x200D);
  }
  // A cluster's advance counts for its first character.
  for (const PieceGlyph& g : shaped)
    input.advances[char_at[std::min<size_t>(g.cluster, paragraph.size() - 1)]] += g.x_advance;
  input.may_break = LineBreakOpportunities(chars);

  std::vector<std::string_view> lines;
  for (CharRange range : WrapParagraph(input, width)) {
    const size_t begin = chars[range.begin].offset;
    while (range.end > range.begin + 1 && input.hangs[range.end - 1]) --range.end;
    const Utf8Char& last = chars[range.end - 1];
    size_t end = last.offset + last.length;
    if (input.hangs[range.end - 1]) end = begin; // a line of spaces alone
    lines.push_back(paragraph.substr(begin, end - begin));
  }
  return lines;
}

} // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

double LineStartX(Justification justification, double width) {
  switch (justification) {
  case Justification::kCenter:
    return -0.5 * width;
  case Justification::kRight:
    return -width;
  case Justification::kLeft:
  default:
    return 0.0;
  }
}

double BoxLineStartX(Justification justification, double width, double box_width) {
  switch (justification) {
  case Justification::kCenter:
    return -0.5 * width;
  case Justification::kRight:
    return 0.5 * box_width - width;
  case Justification::kLeft:
  default:
    return -0.5 * box_width;
  }
}

TextLayout LayoutText(const Layer& layer, FontCache& fonts) {
  TextLayout layout;
  if (layer.type != LayerType::kText || !(layer.font_size > 0)) return layout;
  layout.font = fonts.Get(layer.font);
  layout.fonts.push_back(layout.font);
  layout.font_size = layer.font_size;
  layout.scale = layer.font_size / layout.font->units_per_em();
  const double line_step = layer.line_spacing * layer.font_size;
  const std::string_view text = layer.text;
  LineLayer lines(layer, fonts, layout);
  const auto offset_of = [&](std::string_view piece) { return size_t(piece.data() - text.data()); };

  if (!layer.box) {
    for (std::string_view line : SplitLines(text)) {
      const double baseline = double(layout.lines.size()) * line_step;
      lines.PlaceLine(lines.Shape(line), offset_of(line), baseline,
                      [&](double width) { return LineStartX(layer.justification, width); });
    }
    return layout;
  }

  const double box_width = (*layer.box)[0];
  const double box_height = (*layer.box)[1];
  const double first_baseline = -0.5 * box_height + layout.font->ascender() * layout.scale;
  const double below_baseline = -layout.font->descender() * layout.scale;
  for (std::string_view paragraph : SplitLines(text)) {
    for (std::string_view line : WrapLines(paragraph, lines.Shape(paragraph), box_width)) {
      const double baseline = first_baseline + double(layout.lines.size()) * line_step;
      if (baseline + below_baseline > 0.5 * box_height) return layout; // below the box: not drawn
      lines.PlaceLine(lines.Shape(line), offset_of(line), baseline,
                      [&](double width) { return BoxLineStartX(layer.justification, width, box_width); });
    }
  }
  return layout;
}

TextLayout LayoutText(const Layer& layer) {
  FontCache fonts;
  return LayoutText(layer, fonts);
}

} // namespace minihost
