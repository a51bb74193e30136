// Text in both directions: every paragraph is ordered for display by the
// Unicode bidirectional algorithm, each run is shaped in its own direction and
// script, and glyphs (and so outlines) come left to right along each line.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "minihost/text/glyph_outlines.h"
#include "minihost/text/text_layout.h"
#include "minihost/text/utf8_chars.h"
#include "text_test_support.h"

namespace minihost {
namespace {

Layer DirectedLayer(const std::string& text, TextDirection direction = TextDirection::kAuto) {
  Layer layer = TextLayer(text, Justification::kLeft, 50);
  layer.direction = direction;
  return layer;
}

// The characters of the layer's text as its glyphs show them, left to right:
// the character each glyph's cluster starts with, once per cluster.
std::string ShownText(const Layer& layer, const TextLayout& layout) {
  std::string shown;
  for (size_t g = 0; g < layout.glyphs.size(); ++g) {
    if (g > 0 && layout.glyphs[g].cluster == layout.glyphs[g - 1].cluster) continue;
    shown += EncodeUtf8(DecodeUtf8(std::string_view(layer.text).substr(layout.glyphs[g].cluster)).at(0).value);
  }
  return shown;
}

TEST(TextBidiLayoutTest, MixedLinesShowTheOrderOfTheBidirectionalAlgorithm) {
  const struct {
    const char* what;
    std::string text;
    TextDirection direction;
    std::string shown; // left to right
  } cases[] = {
      {"a Hebrew word in English", "Hello שלום world", TextDirection::kAuto, "Hello םולש world"},
      {"Arabic words in English", "Text مرحبا بالعالم end", TextDirection::kAuto, "Text ملاعلاب ابحرم end"},
      {"a number in Arabic keeps its digits' order", "عام 2024", TextDirection::kAuto, "2024 ماع"},
      {"English and a number in a Hebrew paragraph", "שלום Hello 123", TextDirection::kAuto, "Hello 123 םולש"},
      {"the layer's direction overrides the first strong character", "שלום Hello 123", TextDirection::kLeftToRight,
       "םולש Hello 123"},
      {"a right-to-left layer puts final punctuation on the left", "Hello!", TextDirection::kRightToLeft, "!Hello"},
      {"left-to-right text stays in text order", "Hello, world 2024!", TextDirection::kAuto, "Hello, world 2024!"},
      {"explicit isolates", "abc \u2067אב גד\u2069 def", TextDirection::kAuto, "abc \u2067דג בא\u2069 def"},
  };
  for (const auto& c : cases) {
    const Layer layer = DirectedLayer(c.text, c.direction);
    const TextLayout layout = LayoutText(layer);
    EXPECT_EQ(ShownText(layer, layout), c.shown) << c.what;
  }
}

TEST(TextBidiLayoutTest, GlyphsAndTheirOutlinesRunLeftToRightAlongEachLine) {
  const Layer layer = DirectedLayer("Hello שלום world\nعام 2024 مرحبا");
  const TextLayout layout = LayoutText(layer);
  ASSERT_EQ(layout.lines.size(), 2u);
  for (const TextLine& line : layout.lines) {
    double pen = line.start_x;
    for (size_t g = line.first_glyph; g < line.first_glyph + line.glyph_count; ++g) {
      // Each glyph starts where the one before it ends (marks aside: there are none here).
      EXPECT_NEAR(layout.glyphs[g].x, pen, 1e-9) << "glyph " << g;
      pen += layout.glyphs[g].advance;
    }
    EXPECT_NEAR(pen - line.start_x, line.width, 1e-9);
  }
  // Outlines come glyph by glyph in that order, lines from the top.
  const std::vector<Outline> outlines = GlyphOutlines(layout);
  ASSERT_FALSE(outlines.empty());
  for (size_t i = 1; i < outlines.size(); ++i) {
    const PlacedGlyph& before = layout.glyphs[outlines[i - 1].glyph];
    const PlacedGlyph& here = layout.glyphs[outlines[i].glyph];
    EXPECT_LE(outlines[i - 1].glyph, outlines[i].glyph);
    if (here.line == before.line) {
      EXPECT_LE(before.x, here.x) << "outline " << i;
    } else {
      EXPECT_EQ(here.line, before.line + 1) << "outline " << i;
    }
  }
}

// The glyph the font draws for `text` alone, shaped left to right.
uint32_t GlyphOf(const std::string& text) {
  const TextLayout layout = LayoutText(DirectedLayer(text, TextDirection::kLeftToRight));
  EXPECT_EQ(layout.glyphs.size(), 1u) << text;
  return layout.glyphs.empty() ? 0 : layout.glyphs[0].glyph_id;
}

TEST(TextBidiLayoutTest, ArabicLettersJoinInsideAWordOfMixedText) {
  // Every letter of this word joins a neighbour, so none takes its isolated form.
  const std::string word = "مرحبا";
  const Layer layer = DirectedLayer("Text " + word + " end");
  const TextLayout layout = LayoutText(layer);
  const std::vector<Utf8Char> letters = DecodeUtf8(word);
  size_t checked = 0;
  for (const PlacedGlyph& glyph : layout.glyphs) {
    if (glyph.cluster < 5 || glyph.cluster >= 5 + word.size()) continue;
    const Utf8Char letter = DecodeUtf8(layer.text.substr(glyph.cluster)).at(0);
    EXPECT_NE(glyph.glyph_id, GlyphOf(EncodeUtf8(letter.value))) << CodePointName(letter.value) << " stands alone";
    ++checked;
  }
  EXPECT_EQ(checked, letters.size());
}

TEST(TextBidiLayoutTest, BracketsInRightToLeftTextAreMirrored) {
  const uint32_t opening = GlyphOf("(");
  const uint32_t closing = GlyphOf(")");
  ASSERT_NE(opening, closing);
  for (const std::string text : {"אב (גד)", "abc (אב)"}) {
    const Layer layer = DirectedLayer(text, TextDirection::kRightToLeft);
    const TextLayout layout = LayoutText(layer);
    std::vector<uint32_t> brackets; // left to right
    for (const PlacedGlyph& glyph : layout.glyphs) {
      const char c = layer.text[glyph.cluster];
      if (c == '(' || c == ')') brackets.push_back(glyph.glyph_id);
    }
    // Whatever their direction, the one on the left opens and the one on the right closes.
    EXPECT_EQ(brackets, (std::vector<uint32_t>{opening, closing})) << text;
  }
}

TEST(TextBidiLayoutTest, RightToLeftParagraphTextWrapsInTextOrderAndOrdersEachLine) {
  // Two Hebrew words that do not fit on one line: the first word is the
  // first line, shown at the line's right end when the text is right-justified.
  Layer layer = DirectedLayer("שלום עולם");
  const double width = LayoutText(layer).lines.at(0).width;
  layer.box = std::array<double, 2>{0.7 * width, 500};
  layer.justification = Justification::kRight;
  const TextLayout layout = LayoutText(layer);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(ShownText(layer, layout), "םולשםלוע");
  for (const TextLine& line : layout.lines) EXPECT_NEAR(line.start_x + line.width, 0.5 * 0.7 * width, 1e-9);
}

} // namespace
} // namespace minihost
