// Characters the layer's font lacks are drawn by an installed font that has
// them, as a host's text engine draws them; the layer's font keeps every
// character it has, and a character no font has is listed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minihost/text/font_runs.h"
#include "minihost/text/glyph_outlines.h"
#include "minihost/text/text_layout.h"
#include "minihost/text/utf8_chars.h"
#include "text_test_support.h"

namespace minihost {
namespace {

// Unassigned in Unicode 15: no font has it.
constexpr char32_t kUnassigned = 0x0378;

// Glyph clusters are byte offsets into the UTF-8 text, so this decodes the one character that
// starts at that offset.
char32_t CharAt(const std::string& text, uint32_t offset) {
  return DecodeUtf8(std::string_view(text).substr(offset)).at(0).value;
}

// Totals the vertices of every outline drawn for one glyph. A glyph can have several contours, and
// each vertex starts one segment.
size_t SegmentsOfGlyph(const std::vector<Outline>& outlines, size_t glyph) {
  size_t segments = 0;
  for (const Outline& outline : outlines) segments += outline.glyph == glyph ? outline.vertices.size() : 0;
  return segments;
}

// The unassigned character gets glyph 0, the missing-glyph box, from the layer's own font. Its
// segment count is the baseline the Chinese glyphs are compared against.
TEST(TextFontFallbackTest, ChineseIsDrawnWithGlyphsNotMissingGlyphBoxes) {
  // The layer font's missing-glyph box, for comparison: two rectangles.
  const TextLayout box = LayoutText(TextLayer(EncodeUtf8(kUnassigned)));
  ASSERT_EQ(box.glyphs.size(), 1u);
  EXPECT_EQ(box.glyphs[0].glyph_id, 0u);
  const size_t box_segments = SegmentsOfGlyph(GlyphOutlines(box), 0);

  const std::string text = "你好世界";
  const TextLayout layout = LayoutText(TextLayer(text));
  EXPECT_TRUE(layout.missing.empty());
  ASSERT_EQ(layout.glyphs.size(), 4u);
  const auto outlines = GlyphOutlines(layout);
  for (size_t g = 0; g < layout.glyphs.size(); ++g) {
    const PlacedGlyph& glyph = layout.glyphs[g];
    const char32_t c = CharAt(text, glyph.cluster);
    EXPECT_FALSE(layout.font->HasCharacter(c)) << "DejaVu Sans has no Chinese";
    // Font 0 in layout.fonts is the layer's own font. A nonzero index means a fallback font that
    // has the character drew it.
    EXPECT_NE(glyph.font, 0u) << "glyph " << g;
    EXPECT_TRUE(layout.fonts.at(glyph.font)->HasCharacter(c)) << "glyph " << g;
    EXPECT_NE(glyph.glyph_id, 0u) << "glyph " << g << " is the missing-glyph box";
    // Strokes with curves, not the box's straight sides.
    EXPECT_GT(SegmentsOfGlyph(outlines, g), 2 * box_segments) << "glyph " << g;
  }
}

TEST(TextFontFallbackTest, TheLayersFontKeepsEveryCharacterItHas) {
  // The mix covers Latin, Greek, CJK, emoji and Hangul, so characters the layer font has sit next
  // to characters that need fallback.
  const std::string texts[] = {"Hi 你好!", "Ωμέγα 日本語 ok", "a🦄b", "한국어 text"};
  for (const std::string& text : texts) {
    const TextLayout layout = LayoutText(TextLayer(text));
    EXPECT_TRUE(layout.missing.empty()) << text;
    for (const PlacedGlyph& glyph : layout.glyphs) {
      const char32_t c = CharAt(text, glyph.cluster);
      if (layout.font->HasCharacter(c)) {
        EXPECT_EQ(glyph.font, 0u) << text << ": " << CodePointName(c);
      } else {
        EXPECT_NE(glyph.font, 0u) << text << ": " << CodePointName(c);
        EXPECT_TRUE(layout.fonts.at(glyph.font)->HasCharacter(c)) << text << ": " << CodePointName(c);
      }
      EXPECT_NE(glyph.glyph_id, 0u) << text << ": " << CodePointName(c);
    }
  }
}

TEST(TextFontFallbackTest, EachRunOfOneFontIsShapedOnItsOwnAndSetInLine) {
  const std::string text = "ab你好🦄cd";
  FontCache fonts;
  const FontRuns runs = SplitFontRuns(text, "DejaVu Sans", fonts);
  // The runs are contiguous and cover the text in order, with one run for each change of font.
  ASSERT_EQ(runs.runs.size(), 4u);
  const std::vector<std::string> pieces{"ab", "你好", "🦄", "cd"};
  size_t offset = 0;
  for (size_t r = 0; r < runs.runs.size(); ++r) {
    EXPECT_EQ(runs.runs[r].begin, offset) << "run " << r;
    EXPECT_EQ(text.substr(runs.runs[r].begin, runs.runs[r].end - runs.runs[r].begin), pieces[r]) << "run " << r;
    offset = runs.runs[r].end;
  }
  // Runs 0 and 3 both use the layer's font. The CJK run and the emoji run use different fallbacks.
  EXPECT_EQ(runs.runs[0].font, runs.runs[3].font);
  EXPECT_NE(runs.runs[1].font, runs.runs[2].font);
  // A font given by its file falls back as the default family does.
  const FontRuns by_path = SplitFontRuns(text, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts);
  ASSERT_EQ(by_path.runs.size(), 4u);
  EXPECT_TRUE(by_path.runs[1].font->HasCharacter(U'你'));
  EXPECT_TRUE(by_path.runs[2].font->HasCharacter(U'🦄'));

  const TextLayout layout = LayoutText(TextLayer(text));
  // 2 + 2 + 1 + 2 glyphs drawn from three fonts: the layer's, a CJK font and an emoji font. Each
  // glyph starts at the previous glyph's pen position, even across runs.
  ASSERT_EQ(layout.glyphs.size(), 7u);
  EXPECT_EQ(layout.fonts.size(), 3u);
  for (size_t g = 1; g < layout.glyphs.size(); ++g) {
    const PlacedGlyph& before = layout.glyphs[g - 1];
    EXPECT_GT(layout.glyphs[g].cluster, before.cluster);
    EXPECT_NEAR(layout.glyphs[g].x, before.x + before.advance, 1e-9) << "glyph " << g;
  }
}

TEST(TextFontFallbackTest, ACharacterNoFontHasIsListedOnceAndDrawnAsTheBox) {
  const std::string text = "a" + EncodeUtf8(kUnassigned) + "b" + EncodeUtf8(kUnassigned);
  const TextLayout layout = LayoutText(TextLayer(text));
  // The character appears twice but is listed once. Its glyph is the box, glyph 0, from the
  // layer's own font.
  EXPECT_EQ(layout.missing, std::vector<char32_t>{kUnassigned});
  ASSERT_EQ(layout.glyphs.size(), 4u);
  EXPECT_EQ(layout.glyphs[1].glyph_id, 0u);
  EXPECT_EQ(layout.glyphs[1].font, 0u);

  // Characters that draw nothing are never missing.
  FontCache fonts;
  // Tab, zero-width joiner, left-to-right mark, line separator and variation selector draw
  // nothing, so they never need a font.
  for (const char* quiet : {"a\tb", "a\u200db", "a\u200eb", "\u2028", "x\ufe0f"}) {
    EXPECT_TRUE(SplitFontRuns(quiet, "DejaVu Sans", fonts).missing.empty()) << quiet;
  }
}

} // namespace
} // namespace minihost
