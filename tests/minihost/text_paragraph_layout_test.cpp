// Paragraph text: a layer with a box wraps its text inside the box, justifies
// each line in it and leaves out the lines that do not fit below it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "minihost/text/glyph_outlines.h"
#include "minihost/text/text_layout.h"
#include "text_test_support.h"

namespace minihost {
namespace {

constexpr double kSize = 40;
const std::string kSentence = "The quick brown fox jumps over the lazy dog and keeps running";

Layer BoxLayer(const std::string& text, std::array<double, 2> box, Justification justification) {
  Layer layer = TextLayer(text, justification, kSize);
  layer.box = box;
  return layer;
}

TEST(TextParagraphLayoutTest, LinesWrapAtSpacesAndAreJustifiedInTheBox) {
  const double width = 300;
  Layer point = BoxLayer(" ", {1, 1}, Justification::kLeft);
  point.box.reset();
  const double space = LayoutText(point).glyphs.at(0).advance;
  const struct {
    Justification justification;
    double start_of_slack; // where a line starts: -width/2 plus this share of the room it leaves
  } cases[] = {{Justification::kLeft, 0.0}, {Justification::kCenter, 0.5}, {Justification::kRight, 1.0}};
  for (const auto& c : cases) {
    const TextLayout layout = LayoutText(BoxLayer(kSentence, {width, 1000}, c.justification));
    ASSERT_GE(layout.lines.size(), 3u);
    size_t glyphs = 0;
    for (size_t k = 0; k < layout.lines.size(); ++k) {
      const TextLine& line = layout.lines[k];
      ASSERT_GT(line.glyph_count, 0u);
      glyphs += line.glyph_count;
      EXPECT_LE(line.width, width) << "line " << k;
      EXPECT_NEAR(line.start_x, -width / 2 + c.start_of_slack * (width - line.width), 1e-9) << "line " << k;
      const PlacedGlyph& first = layout.glyphs[line.first_glyph];
      const PlacedGlyph& last = layout.glyphs[line.first_glyph + line.glyph_count - 1];
      EXPECT_EQ(first.line, int(k));
      // Each line starts a word and ends one, its space left out.
      if (k > 0) {
        EXPECT_EQ(kSentence[first.cluster - 1], ' ') << "line " << k;
      }
      EXPECT_NE(kSentence[last.cluster], ' ') << "line " << k;
      if (k + 1 < layout.lines.size()) {
        // The next word would not have fitted.
        const PlacedGlyph& next = layout.glyphs[layout.lines[k + 1].first_glyph];
        size_t word_end = next.cluster;
        while (word_end < kSentence.size() && kSentence[word_end] != ' ') ++word_end;
        double next_word = 0;
        for (const PlacedGlyph& g : layout.glyphs)
          next_word += g.cluster >= next.cluster && g.cluster < word_end ? g.advance : 0;
        EXPECT_GT(line.width + space + next_word, width) << "line " << k;
      }
    }
    // Every character but the spaces at the line ends is laid out.
    EXPECT_EQ(glyphs + layout.lines.size() - 1, kSentence.size());
  }
}

TEST(TextParagraphLayoutTest, BaselinesStartAnAscentBelowTheTopAndLinesBelowTheBoxAreLeftOut) {
  Layer layer = BoxLayer(kSentence, {200, 1000}, Justification::kLeft);
  const TextLayout all = LayoutText(layer);
  ASSERT_GE(all.lines.size(), 4u);
  const double ascent = all.font->ascender() * all.scale;
  const double descent = -all.font->descender() * all.scale;
  const double step = layer.line_spacing * kSize;
  for (size_t k = 0; k < all.lines.size(); ++k) EXPECT_NEAR(all.lines[k].baseline_y, -500 + ascent + k * step, 1e-9);

  // A box just tall enough for two lines keeps two, and what they show stays in it.
  const double height = ascent + step + descent + 0.5;
  layer.box = std::array<double, 2>{200, height};
  const TextLayout two = LayoutText(layer);
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_EQ(two.lines_left_out, all.lines.size() - 2);
  EXPECT_EQ(all.lines_left_out, 0u);
  EXPECT_EQ(two.glyphs.size(), all.lines[0].glyph_count + all.lines[1].glyph_count);
  const Box drawn = OutlinesBox(GlyphOutlines(two));
  EXPECT_GE(drawn.min_y, -height / 2);
  EXPECT_LE(drawn.max_y, height / 2);
  layer.box = std::array<double, 2>{200, ascent + descent - 1};
  const TextLayout none = LayoutText(layer);
  EXPECT_TRUE(none.glyphs.empty()) << "not even one line fits";
  EXPECT_EQ(none.lines_left_out, all.lines.size());
}

TEST(TextParagraphLayoutTest, LinesLeftOutAreCountedOverEveryParagraph) {
  // Three paragraphs (the second empty), a line each: a box one line tall
  // (the ascent and descent of 40 pixel text, about 47 pixels) leaves out two.
  const TextLayout one = LayoutText(BoxLayer("one\n\nthree", {1000, 1.5 * kSize}, Justification::kLeft));
  EXPECT_EQ(one.lines.size(), 1u);
  EXPECT_EQ(one.lines_left_out, 2u);
}

TEST(TextParagraphLayoutTest, ChineseWrapsBetweenCharactersAndKeepsPunctuationOffTheLineStart) {
  const std::string text = "中文在字之间换行，标点不在行首。";
  const TextLayout layout = LayoutText(BoxLayer(text, {3.5 * kSize, 1000}, Justification::kLeft));
  ASSERT_GE(layout.lines.size(), 4u);
  for (size_t k = 0; k < layout.lines.size(); ++k) {
    const TextLine& line = layout.lines[k];
    EXPECT_LE(line.width, 3.5 * kSize) << "line " << k;
    EXPECT_GE(line.glyph_count, 2u) << "line " << k;
    const std::string start = text.substr(layout.glyphs[line.first_glyph].cluster, 3);
    EXPECT_NE(start, "，") << "line " << k;
    EXPECT_NE(start, "。") << "line " << k;
  }
  EXPECT_TRUE(layout.missing.empty());
}

TEST(TextParagraphLayoutTest, LineBreaksInTheTextStartNewParagraphs) {
  const TextLayout layout = LayoutText(BoxLayer("one\ntwo\n\nfour", {1000, 1000}, Justification::kLeft));
  ASSERT_EQ(layout.lines.size(), 4u);
  EXPECT_EQ(layout.lines[2].glyph_count, 0u);
  for (const TextLine& line : layout.lines) EXPECT_DOUBLE_EQ(line.start_x, -500);
}

} // namespace
} // namespace minihost
