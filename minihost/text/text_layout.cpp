#include "minihost/text/text_layout.h"

#include <algorithm>

#include "minihost/text/bidi_paragraph.h"
#include "minihost/text/font_runs.h"
#include "minihost/text/line_breaks.h"
#include "minihost/text/script_runs.h"
#include "minihost/text/utf8_chars.h"

namespace minihost {
namespace {

// A shaped glyph with its font, in pixels; its cluster is a byte offset in
// the paragraph.
struct PieceGlyph {
  uint32_t glyph_id = 0;
  uint32_t cluster = 0;
  size_t font = 0;
  double x_advance = 0, y_advance = 0, x_offset = 0, y_offset = 0;
};

// One paragraph of the layer's text (a part between paragraph separators):
// its characters with their levels, scripts and fonts.
struct Paragraph {
  Paragraph(std::string_view paragraph, size_t at, TextDirection direction)
      : text(paragraph),
        offset(at),
        chars(DecodeUtf8(paragraph)),
        bidi(chars, direction),
        scripts(ResolveScripts(chars)) {}

  std::string_view text;
  size_t offset = 0; // of its first byte in the layer's text
  std::vector<Utf8Char> chars;
  BidiParagraph bidi;
  std::vector<ScriptTag> scripts;
  std::vector<size_t> fonts; // of each character, as an index in the layout's fonts

  size_t ByteOf(size_t char_index) const { return char_index < chars.size() ? chars[char_index].offset : text.size(); }
  // The character a byte of the paragraph belongs to.
  size_t CharAt(size_t byte) const {
    const auto after =
        std::upper_bound(chars.begin(), chars.end(), byte, [](size_t b, const Utf8Char& c) { return b < c.offset; });
    return after == chars.begin() ? 0 : size_t(after - chars.begin()) - 1;
  }
  // The characters [begin, end) as runs of one script and one font, and with
  // `by_level` one embedding level, in text order.
  std::vector<CharRange> Pieces(size_t begin, size_t end, bool by_level) const {
    std::vector<CharRange> pieces;
    for (size_t i = begin; i < end; ++i) {
      const bool same = i > begin && scripts[i] == scripts[i - 1] && fonts[i] == fonts[i - 1] &&
                        (!by_level || bidi.levels()[i] == bidi.levels()[i - 1]);
      if (same) {
        pieces.back().end = i + 1;
      } else {
        pieces.push_back(CharRange{i, i + 1});
      }
    }
    return pieces;
  }
};

// Lays the lines of one layer's text into `layout`.
class LineLayer {
 public:
  LineLayer(const Layer& layer, FontCache& fonts, TextLayout& layout) : layer_(layer), fonts_(fonts), layout_(layout) {}

  // Gives each character of the paragraph its font.
  void ChooseFonts(Paragraph& paragraph) {
    const FontRuns runs = SplitFontRuns(paragraph.text, layer_.font, fonts_);
    for (char32_t c : runs.missing) {
      if (std::find(layout_.missing.begin(), layout_.missing.end(), c) == layout_.missing.end())
        layout_.missing.push_back(c);
    }
    paragraph.fonts.assign(paragraph.chars.size(), 0);
    for (const FontRun& run : runs.runs) {
      const size_t font = FontIndex(run.font);
      for (size_t i = paragraph.CharAt(run.begin); i < paragraph.chars.size() && paragraph.chars[i].offset < run.end;
           ++i)
        paragraph.fonts[i] = font;
    }
  }

  // The advance of each character of the paragraph as shaped in one line, by
  // runs of one level, script and font; a cluster's advance counts for its
  // first character.
  std::vector<double> Advances(const Paragraph& paragraph) {
    std::vector<double> advances(paragraph.chars.size(), 0.0);
    for (const CharRange& piece : paragraph.Pieces(0, paragraph.chars.size(), true)) {
      const bool right_to_left = (paragraph.bidi.levels()[piece.begin] & 1) != 0;
      for (const PieceGlyph& g : ShapePiece(paragraph, piece, right_to_left))
        advances[paragraph.CharAt(g.cluster)] += g.x_advance;
    }
    return advances;
  }

  // Places the characters [begin, end) of a paragraph as the next line, in
  // visual order, at a baseline and a start given its width.
  template <typename StartOf>
  void PlaceLine(const Paragraph& paragraph, CharRange range, double baseline_y, StartOf start_of) {
    std::vector<PieceGlyph> glyphs;
    for (const LevelRun& run : paragraph.bidi.VisualRuns(range.begin, range.end)) {
      std::vector<CharRange> pieces = paragraph.Pieces(run.begin, run.end, false);
      if (run.right_to_left) std::reverse(pieces.begin(), pieces.end());
      for (const CharRange& piece : pieces) {
        const std::vector<PieceGlyph> shaped = ShapePiece(paragraph, piece, run.right_to_left);
        glyphs.insert(glyphs.end(), shaped.begin(), shaped.end());
      }
    }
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
      placed.cluster = uint32_t(paragraph.offset + g.cluster);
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
  std::vector<PieceGlyph> ShapePiece(const Paragraph& paragraph, CharRange piece, bool right_to_left) {
    const size_t font = paragraph.fonts[piece.begin];
    const Font& shaper = *layout_.fonts[font];
    const double scale = layer_.font_size / shaper.units_per_em();
    const ShapingRun run{paragraph.text, paragraph.ByteOf(piece.begin), paragraph.ByteOf(piece.end), right_to_left,
                         paragraph.scripts[piece.begin]};
    std::vector<PieceGlyph> glyphs;
    for (const ShapedGlyph& g : shaper.Shape(run)) {
      glyphs.push_back(PieceGlyph{g.glyph_id, g.cluster, font, g.x_advance * scale, g.y_advance * scale,
                                  g.x_offset * scale, g.y_offset * scale});
    }
    return glyphs;
  }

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

// A line separator at a paragraph's end starts one more line, an empty one,
// as a paragraph separator does.
void AddLineAfterSeparator(const Paragraph& paragraph, std::vector<CharRange>& lines) {
  const size_t n = paragraph.chars.size();
  if (n > 0 && EndsLine(paragraph.chars[n - 1].value)) lines.push_back(CharRange{n, n});
}

// The lines of point text in a paragraph: it breaks only where a line must
// end, and the line separator that ends a line is not laid out. One empty
// line for an empty paragraph.
std::vector<CharRange> PointLines(const Paragraph& paragraph) {
  const std::vector<LineBreak> breaks = FindLineBreaks(paragraph.chars);
  std::vector<CharRange> lines{CharRange{0, 0}};
  for (size_t i = 0; i < paragraph.chars.size(); ++i) {
    if (breaks[i] == LineBreak::kMandatory) lines.push_back(CharRange{i, i});
    lines.back().end = i + 1;
  }
  for (CharRange& line : lines) {
    while (line.end > line.begin && EndsLine(paragraph.chars[line.end - 1].value)) --line.end;
  }
  AddLineAfterSeparator(paragraph, lines);
  return lines;
}

// The lines a paragraph wraps into in a box `width` wide, without the
// characters that hang at their ends; one empty line for an empty paragraph.
std::vector<CharRange> WrappedLines(const Paragraph& paragraph, const std::vector<double>& advances, double width) {
  if (paragraph.chars.empty()) return {CharRange{0, 0}};
  WrapInput input;
  input.advances = advances;
  input.breaks = FindLineBreaks(paragraph.chars);
  input.may_split = FindCharacterStarts(paragraph.chars);
  for (const Utf8Char& c : paragraph.chars) input.hangs.push_back(HangsAtLineEnd(c.value));
  std::vector<CharRange> lines = WrapParagraph(input, width);
  for (CharRange& line : lines) {
    while (line.end > line.begin && input.hangs[line.end - 1]) --line.end;
  }
  AddLineAfterSeparator(paragraph, lines);
  return lines;
}

} // namespace

std::vector<std::string_view> SplitParagraphs(std::string_view text) {
  std::vector<std::string_view> paragraphs;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t length = 0; // of the separator at i
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (c >= 0x1C && c <= 0x1E)) {
      length = 1;
    } else if (c == '\r') {
      length = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    } else if (text.substr(i, 2) == "\xC2\x85" || text.substr(i, 3) == "\xE2\x80\xA9") {
      length = c == 0xC2 ? 2 : 3;
    }
    if (length == 0) continue;
    paragraphs.push_back(text.substr(start, i - start));
    i += length - 1;
    start = i + 1;
  }
  paragraphs.push_back(text.substr(start));
  return paragraphs;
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

  const double box_width = layer.box ? (*layer.box)[0] : 0.0;
  const double box_height = layer.box ? (*layer.box)[1] : 0.0;
  const double first_baseline = -0.5 * box_height + layout.font->ascender() * layout.scale;
  const double below_baseline = -layout.font->descender() * layout.scale;
  for (std::string_view part : SplitParagraphs(text)) {
    Paragraph paragraph(part, size_t(part.data() - text.data()), layer.direction);
    lines.ChooseFonts(paragraph);
    if (!layer.box) {
      for (const CharRange& line : PointLines(paragraph)) {
        const double baseline = double(layout.lines.size()) * line_step;
        lines.PlaceLine(paragraph, line, baseline,
                        [&](double width) { return LineStartX(layer.justification, width); });
      }
      continue;
    }
    for (const CharRange& line : WrappedLines(paragraph, lines.Advances(paragraph), box_width)) {
      const double baseline = first_baseline + double(layout.lines.size()) * line_step;
      if (layout.lines_left_out > 0 || baseline + below_baseline > 0.5 * box_height) {
        ++layout.lines_left_out; // below the box: not drawn
        continue;
      }
      lines.PlaceLine(paragraph, line, baseline,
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
