// Text layout with a real font: glyphs, contours, justification, lines, fonts.
#include "minihost/text/text_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "minihost/text/font.h"
#include "minihost/text/glyph_outlines.h"
#include "text_test_support.h"

namespace minihost {
namespace {

// The installed DejaVu Sans file; the font tests check that loading it by path matches lookup by
// family name, and that the cache resolves the family to this same file.
constexpr char kDejaVuFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Outlines grouped by the glyph they belong to.
std::map<size_t, std::vector<Outline>> ByGlyph(const std::vector<Outline>& outlines) {
  // std::map keeps the groups in glyph order and makes an entry only for a glyph with at least one
  // outline, so a glyph with no contours, such as a space, has no key rather than an empty vector.
  std::map<size_t, std::vector<Outline>> groups;
  for (const Outline& outline : outlines) groups[outline.glyph].push_back(outline);
  return groups;
}

// Glyph clusters are byte offsets into the text, so for this ASCII string glyph i has cluster i.
TEST(TextLayoutTest, HelloWorldGivesOneGlyphPerCharacterAdvancingToTheRight) {
  const TextLayout layout = LayoutText(TextLayer("Hello world"));
  ASSERT_EQ(layout.glyphs.size(), 11u);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_DOUBLE_EQ(layout.glyphs[0].x, 0.0);
  for (size_t i = 0; i < layout.glyphs.size(); ++i) {
    EXPECT_EQ(layout.glyphs[i].cluster, i);
    EXPECT_DOUBLE_EQ(layout.glyphs[i].y, 0.0);
    if (i > 0) {
      EXPECT_GT(layout.glyphs[i].x, layout.glyphs[i - 1].x) << "glyph " << i;
      // The exact equality means each pen position is the previous one plus its advance, with
      // nothing added between glyphs.
      EXPECT_DOUBLE_EQ(layout.glyphs[i].x, layout.glyphs[i - 1].x + layout.glyphs[i - 1].advance);
    }
  }
  // Contours per glyph of "Hello world": the space has none.
  const auto groups = ByGlyph(GlyphOutlines(layout));
  // Keys are glyph indices and values their contour counts; index 5, the space, is left out, so
  // ten glyphs have outlines.
  const std::map<size_t, size_t> expected{{0, 1}, {1, 2}, {2, 1}, {3, 1}, {4, 2},
                                          {6, 1}, {7, 2}, {8, 1}, {9, 1}, {10, 2}};
  // Comparing sizes first catches a glyph that has outlines but is not expected, such as the
  // space, which the loop below would never visit.
  ASSERT_EQ(groups.size(), expected.size());
  for (const auto& [glyph, count] : expected) {
    ASSERT_TRUE(groups.count(glyph)) << "glyph " << glyph;
    EXPECT_EQ(groups.at(glyph).size(), count) << "glyph " << glyph;
  }
}

TEST(TextLayoutTest, ContoursPerCharacterFollowTheFont) {
  const struct {
    const char* text;
    size_t contours;
  } cases[] = {{"o", 2}, {"i", 2}, {"8", 3}, {"B", 3}, {"H", 1}, {"%", 5}, {".", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(GlyphOutlines(LayoutText(TextLayer(c.text))).size(), c.contours) << c.text;
  }
}

TEST(TextLayoutTest, CounterLiesInsideItsOuterContour) {
  for (const char* text : {"o", "e", "d"}) {
    const auto outlines = GlyphOutlines(LayoutText(TextLayer(text)));
    ASSERT_EQ(outlines.size(), 2u) << text;
    const Box a = OutlineBox(outlines[0]), b = OutlineBox(outlines[1]);
    // Testing containment both ways needs one box to hold the other but not the reverse, whichever
    // order the font lists the outer contour and its counter.
    EXPECT_TRUE(a.Contains(b) != b.Contains(a)) << text << ": exactly one box holds the other";
  }
}

// y grows downward, so the baseline is y 0, the cap top is negative, and a descender is positive.
TEST(TextLayoutTest, TextSitsOnTheBaselineAboveTheOrigin) {
  const double size = 100;
  const Box h = OutlinesBox(GlyphOutlines(LayoutText(TextLayer("H", Justification::kLeft, size))));
  EXPECT_NEAR(h.max_y, 0.0, 1e-9); // the foot of H is on the baseline
  EXPECT_LT(h.min_y, -0.5 * size); // its top is a cap height above
  EXPECT_GT(h.min_x, 0.0);         // left side bearing
  const Box p = OutlinesBox(GlyphOutlines(LayoutText(TextLayer("p", Justification::kLeft, size))));
  EXPECT_GT(p.max_y, 0.1 * size); // a descender goes below the baseline
}

TEST(TextLayoutTest, OutlinesScaleWithTheFontSize) {
  const Box small = OutlinesBox(GlyphOutlines(LayoutText(TextLayer("Hg", Justification::kLeft, 50))));
  const Box large = OutlinesBox(GlyphOutlines(LayoutText(TextLayer("Hg", Justification::kLeft, 150))));
  // Tripling the size from 50 to 150 triples every coordinate, because glyphs are scaled about the
  // pen origin on the baseline.
  EXPECT_NEAR(large.min_x, 3 * small.min_x, 1e-9);
  EXPECT_NEAR(large.min_y, 3 * small.min_y, 1e-9);
  EXPECT_NEAR(large.max_x, 3 * small.max_x, 1e-9);
  EXPECT_NEAR(large.max_y, 3 * small.max_y, 1e-9);
}

TEST(TextLayoutTest, KerningPairIsNarrowerThanTheNominalAdvance) {
  const TextLayout layout = LayoutText(TextLayer("AV"));
  ASSERT_EQ(layout.glyphs.size(), 2u);
  // The nominal advance is in font units; multiplying by layout.scale gives pixels, and the kerned
  // AV gap must be more than one pixel shorter.
  const double nominal = layout.font->NominalAdvance(layout.glyphs[0].glyph_id) * layout.scale;
  EXPECT_LT(layout.glyphs[1].x - layout.glyphs[0].x, nominal - 1.0);
  // A pair the font does not kern keeps the nominal advance.
  const TextLayout plain = LayoutText(TextLayer("HH"));
  EXPECT_DOUBLE_EQ(plain.glyphs[1].x - plain.glyphs[0].x,
                   plain.font->NominalAdvance(plain.glyphs[0].glyph_id) * plain.scale);
}

// Point text is anchored at the origin: with a 200 pixel line, left spans 0 to 200, center -100 to
// 100, and right -200 to 0.
TEST(TextLayoutTest, JustificationPlacesEachLineAboutTheOrigin) {
  const struct {
    Justification justification;
    double start_of_width; // line start as a multiple of its width
  } cases[] = {{Justification::kLeft, 0.0}, {Justification::kCenter, -0.5}, {Justification::kRight, -1.0}};
  for (const auto& c : cases) {
    const TextLayout layout = LayoutText(TextLayer("Hello\nwide world", c.justification));
    ASSERT_EQ(layout.lines.size(), 2u);
    for (const TextLine& line : layout.lines) {
      const PlacedGlyph& first = layout.glyphs[line.first_glyph];
      const PlacedGlyph& last = layout.glyphs[line.first_glyph + line.glyph_count - 1];
      EXPECT_NEAR(first.x, c.start_of_width * line.width, 1e-9);
      EXPECT_NEAR(last.x + last.advance, (1.0 + c.start_of_width) * line.width, 1e-9);
    }
  }
}

TEST(TextLayoutTest, SecondLineBaselineLiesLineSpacingTimesSizeLower) {
  Layer layer = TextLayer("Hello\nworld", Justification::kLeft, 80);
  layer.line_spacing = 1.5;
  const TextLayout layout = LayoutText(layer);
  ASSERT_EQ(layout.lines.size(), 2u);
  // The second baseline is line_spacing times font size below the first: 1.5 × 80 = 120.
  EXPECT_DOUBLE_EQ(layout.lines[1].baseline_y, 120.0);
  Box first, second;
  for (const Outline& outline : GlyphOutlines(layout)) {
    const PlacedGlyph& glyph = layout.glyphs[outline.glyph];
    EXPECT_DOUBLE_EQ(glyph.y, glyph.line * 120.0);
    (glyph.line == 0 ? first : second).Add(OutlineBox(outline));
  }
  // Because y grows downward, the second line's ink must lie wholly below the first's.
  EXPECT_GT(second.min_y, first.max_y);
  // Left justification starts every line, not only the first, at x 0.
  EXPECT_DOUBLE_EQ(layout.glyphs[layout.lines[1].first_glyph].x, 0.0);
}

TEST(TextLayoutTest, ParagraphSeparatorsOfEveryKindSplitParagraphs) {
  const struct {
    const char* text;
    size_t paragraphs;
  } cases[] = {
      {"", 1},     {"a", 1},        {"a\nb", 2},     {"a\r\nb", 2},           {"a\rb", 2},     {"a\n", 2},
      {"\n\n", 3}, {"a\u2029b", 2}, {"a\u0085b", 2}, {"a\034b\035c\036d", 4}, {"a\u2028b", 1}, {"\u00c5\u2005", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitParagraphs(c.text).size(), c.paragraphs) << '"' << c.text << '"';
  // The whole "\r\n" pair is consumed, so the second paragraph is "cd" and does not start with
  // "\n".
  EXPECT_EQ(SplitParagraphs("ab\r\ncd")[1], "cd");
  EXPECT_EQ(SplitParagraphs("ab\u2029cd")[1], "cd");
}

TEST(TextLayoutTest, PointTextStartsALineAfterEveryLineSeparatorAndDrawsNoneOfThem) {
  // U+2028, vertical tab and form feed each end a line; the trailing form feed leaves an empty
  // fourth line, and none of them is reported as missing from the font.
  const TextLayout layout = LayoutText(TextLayer("ab\u2028cd\u000bef\u000c"));
  ASSERT_EQ(layout.lines.size(), 4u);
  const size_t glyphs_per_line[] = {2, 2, 2, 0};
  for (size_t k = 0; k < layout.lines.size(); ++k) EXPECT_EQ(layout.lines[k].glyph_count, glyphs_per_line[k]);
  EXPECT_TRUE(layout.missing.empty());
}

TEST(TextLayoutTest, TextWithoutVisibleGlyphsGivesNoOutlines) {
  for (const char* text : {"", " ", "   ", "\n", " \n "}) {
    EXPECT_TRUE(GlyphOutlines(LayoutText(TextLayer(text))).empty()) << '"' << text << '"';
  }
  Layer solid = TextLayer("Hello");
  solid.type = LayerType::kSolid;
  // A layer of kSolid type is not laid out at all, even when it has text.
  EXPECT_TRUE(LayoutText(solid).glyphs.empty());
}

TEST(TextLayoutTest, FontsAreFoundByFamilyOrPathAndUnknownOnesAreReported) {
  Layer by_path = TextLayer("Ag");
  by_path.font = kDejaVuFile;
  const auto a = GlyphOutlines(LayoutText(TextLayer("Ag")));
  const auto b = GlyphOutlines(LayoutText(by_path));
  ASSERT_EQ(a.size(), b.size());
  // The same font opened by family and by path must give the same contours, checked segment count
  // by segment count.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].segment_count(), b[i].segment_count());

  for (const char* name : {"No Such Family 9000", "/nonexistent/fonts/Missing.ttf", ""}) {
    Layer layer = TextLayer("Hello");
    layer.font = name;
    // Each of an unknown family, a missing file and an empty name must throw FontError naming the
    // font.
    try {
      LayoutText(layer);
      ADD_FAILURE() << "no error for font \"" << name << '"';
    } catch (const FontError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST(TextLayoutTest, FontCacheOpensEachFontOnce) {
  FontCache fonts;
  const auto first = fonts.Get("DejaVu Sans");
  // A second Get returns the very same object, so the font is opened once and shared.
  EXPECT_EQ(fonts.Get("DejaVu Sans").get(), first.get());
  // Found by family in the tests' font set, whose folder links to the installed file.
  EXPECT_TRUE(std::filesystem::equivalent(first->location().file, kDejaVuFile)) << first->location().file;
}

} // namespace
} // namespace minihost
