#include "minihost/text/text_layout.h"

namespace minihost {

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

TextLayout LayoutText(const Layer& layer, FontCache& fonts) {
  TextLayout layout;
  if (layer.type != LayerType::kText || !(layer.font_size > 0)) return layout;
  layout.font = fonts.Get(layer.font);
  layout.font_size = layer.font_size;
  layout.scale = layer.font_size / layout.font->units_per_em();
  const double line_step = layer.line_spacing * layer.font_size;
  const std::string_view text = layer.text;

  int line_number = 0;
  for (std::string_view line_text : SplitLines(text)) {
    const auto shaped = layout.font->Shape(line_text);
    TextLine line;
    line.baseline_y = line_number * line_step;
    line.first_glyph = layout.glyphs.size();
    line.glyph_count = shaped.size();
    for (const ShapedGlyph& g : shaped) line.width += g.x_advance * layout.scale;
    line.start_x = LineStartX(layer.justification, line.width);

    const auto line_offset = uint32_t(line_text.data() - text.data());
    double pen_x = line.start_x;
    double pen_y = line.baseline_y;
    for (const ShapedGlyph& g : shaped) {
      PlacedGlyph placed;
      placed.glyph_id = g.glyph_id;
      placed.cluster = line_offset + g.cluster;
      placed.line = line_number;
      placed.x = pen_x + g.x_offset * layout.scale;
      placed.y = pen_y - g.y_offset * layout.scale; // font y grows upward
      placed.advance = g.x_advance * layout.scale;
      layout.glyphs.push_back(placed);
      pen_x += g.x_advance * layout.scale;
      pen_y -= g.y_advance * layout.scale;
    }
    layout.lines.push_back(line);
    ++line_number;
  }
  return layout;
}

TextLayout LayoutText(const Layer& layer) {
  FontCache fonts;
  return LayoutText(layer, fonts);
}

} // namespace minihost
