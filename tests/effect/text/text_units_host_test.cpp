// BuildTextUnits through the stand-in host: its layout of the layer's text
// gives the outlines, and its fault plan reaches every error path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "minihost/render/layer_frame.h"
#include "minihost/text/layer_handles.h"
#include "minihost/text/text_cache.h"
#include "support/host_fixture.h"
#include "text/text_units.h"
#include "text/tracking_offsets.h"
#include "text/unit_grouping.h"
#include "text_test_support.h"

namespace ravelline_test {
namespace {

using ravelline::DELAY_MODE_CHARACTERS;
using ravelline::DELAY_MODE_WORDS;

constexpr A_Err kFault = 7;

// Whether `a` is `b` placed by `m` (row vectors) and scaled by `scale`.
bool SameVertices(const std::vector<PF_PathVertex>& a, const std::vector<PF_PathVertex>& b, const PF_FloatMatrix& m,
                  double scale) {
  if (a.size() != b.size()) return false;
  const auto x = [&](double px, double py) { return (px * m.mat[0][0] + py * m.mat[1][0] + m.mat[2][0]) * scale; };
  const auto y = [&](double px, double py) { return (px * m.mat[0][1] + py * m.mat[1][1] + m.mat[2][1]) * scale; };
  for (size_t v = 0; v < a.size(); ++v) {
    const PF_PathVertex& w = b[v];
    if (a[v].x != x(w.x, w.y) || a[v].y != y(w.x, w.y) || a[v].tan_in_x != x(w.tan_in_x, w.tan_in_y) ||
        a[v].tan_in_y != y(w.tan_in_x, w.tan_in_y) || a[v].tan_out_x != x(w.tan_out_x, w.tan_out_y) ||
        a[v].tan_out_y != y(w.tan_out_x, w.tan_out_y)) {
      return false;
    }
  }
  return true;
}

class TextUnitsHostTest : public EffectHostTest {
 protected:
  void SetText(const std::string& text) {
    host.project().layer().text = text;
    host.project().layer().justification = minihost::Justification::kLeft;
  }

  PF_Err Build(int delay_mode, double threshold_x, double threshold_y, std::vector<TextUnit>& units) {
    return ravelline::BuildTextUnits(&host.in_data(), minihost::LayerHandle(host), A_Time{0, 30}, delay_mode,
                                     threshold_x, threshold_y, 0, ravelline::TRACKING_ALIGN_LEFT, units);
  }

  const minihost::LayerText& HostText() { return *minihost::HostTextCache(host).Text(host.project().layer()); }

  // For each unit, the glyphs its outlines came from (matched on their vertices
  // against the host's layout, as the host hands them out: placed in the
  // layer's frame by its transform at time 0, and scaled by `scale`); every
  // host outline must be found exactly once.
  std::vector<std::set<size_t>> GlyphsOfUnits(const std::vector<TextUnit>& units, double scale = 1) {
    const minihost::LayerText& text = HostText();
    const minihost::Project& project = host.project();
    const PF_FloatMatrix placed = minihost::LayerToFrameMatrix(
        minihost::LayerFrameAt(project, project.comp, project.layer(), 1.0, 1.0), project.comp, project.layer(), 0.0);
    std::vector<int> found(text.outlines.size(), 0);
    std::vector<std::set<size_t>> glyphs;
    for (const TextUnit& unit : units) {
      std::set<size_t> unit_glyphs;
      for (const TextOutline& outline : unit.outlines) {
        EXPECT_EQ(outline.segment_count, int(outline.vertices.size()));
        for (size_t i = 0; i < text.outlines.size(); ++i) {
          if (!SameVertices(outline.vertices, text.outlines[i].vertices, placed, scale)) continue;
          ++found[i];
          unit_glyphs.insert(text.outlines[i].glyph);
          break;
        }
      }
      glyphs.push_back(unit_glyphs);
    }
    EXPECT_TRUE(std::all_of(found.begin(), found.end(), [](int n) { return n == 1; }));
    return glyphs;
  }

  // The glyphs of the layout that have contours, in order, one set each.
  std::vector<std::set<size_t>> VisibleGlyphs() {
    std::set<size_t> glyphs;
    for (const minihost::Outline& outline : HostText().outlines) glyphs.insert(outline.glyph);
    std::vector<std::set<size_t>> each;
    for (size_t glyph : glyphs) each.push_back({glyph});
    return each;
  }

  std::set<size_t> GlyphsOfClusters(size_t first, size_t end) {
    std::set<size_t> glyphs;
    for (const minihost::Outline& outline : HostText().outlines) {
      const uint32_t cluster = HostText().layout.glyphs.at(outline.glyph).cluster;
      if (cluster >= first && cluster < end) glyphs.insert(outline.glyph);
    }
    return glyphs;
  }
};

TEST_F(TextUnitsHostTest, CharactersGiveOneUnitPerVisibleGlyphWithItsCounters) {
  SetText("Hello world");
  std::vector<TextUnit> units;
  ASSERT_EQ(Build(DELAY_MODE_CHARACTERS, 0, 0, units), PF_Err_NONE);
  EXPECT_EQ(units.size(), 10u);
  EXPECT_EQ(GlyphsOfUnits(units), VisibleGlyphs());
  for (size_t k = 0; k < units.size(); ++k) {
    EXPECT_EQ(units[k].index, int(k));
    EXPECT_EQ(units[k].line, 0);
  }
}

TEST_F(TextUnitsHostTest, TheDotOfAnIJoinsItsStemAsThresholdYSays) {
  SetText("Hi");
  const double font_size = host.project().layer().font_size;
  struct Case {
    double threshold_y;
    size_t units;
  };
  for (const Case c : {Case{0, 3}, Case{0.25 * font_size, 2}}) {
    SCOPED_TRACE(c.threshold_y);
    std::vector<TextUnit> units;
    ASSERT_EQ(Build(DELAY_MODE_CHARACTERS, 0, c.threshold_y, units), PF_Err_NONE);
    ASSERT_EQ(units.size(), c.units);
    const auto glyphs = GlyphsOfUnits(units);
    if (c.units == 2) {
      EXPECT_EQ(glyphs, VisibleGlyphs());
    } else {
      EXPECT_EQ(glyphs[1], glyphs[2]); // stem and dot of the same glyph, apart
    }
  }
}

TEST_F(TextUnitsHostTest, WordsGiveTwoUnits) {
  SetText("Hello world");
  std::vector<TextUnit> units;
  // More than the gaps between letters, less than the word space.
  ASSERT_EQ(Build(DELAY_MODE_WORDS, 0.3 * host.project().layer().font_size, 0, units), PF_Err_NONE);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(GlyphsOfUnits(units), (std::vector<std::set<size_t>>{GlyphsOfClusters(0, 5), GlyphsOfClusters(6, 11)}));
  EXPECT_EQ(units[0].index, 0);
  EXPECT_EQ(units[1].index, 1);
}

TEST_F(TextUnitsHostTest, WordsOfEitherDirectionAreUnitsFromLeftToRightOnOneLine) {
  // The host hands outlines out left to right, so each word is one unit and a
  // right-to-left word does not start a line of its own.
  const struct {
    const char* text;
    std::vector<std::pair<size_t, size_t>> words; // byte ranges, left to right
  } cases[] = {
      {"Hello שלום world", {{0, 5}, {6, 14}, {15, 20}}},
      {"שלום עולם", {{9, 17}, {0, 8}}}, // the first word on the right
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetText(c.text);
    std::vector<TextUnit> units;
    ASSERT_EQ(Build(DELAY_MODE_WORDS, 0.3 * host.project().layer().font_size, 0, units), PF_Err_NONE);
    std::vector<std::set<size_t>> expected;
    for (const auto& [first, end] : c.words) expected.push_back(GlyphsOfClusters(first, end));
    EXPECT_EQ(GlyphsOfUnits(units), expected);
    for (const TextUnit& unit : units) EXPECT_EQ(unit.line, 0);
  }
}

TEST_F(TextUnitsHostTest, TwoLinesGiveLineNumbersZeroAndOne) {
  SetText("Hello\nworld");
  std::vector<TextUnit> units;
  ASSERT_EQ(Build(DELAY_MODE_CHARACTERS, 0, 0, units), PF_Err_NONE);
  ASSERT_EQ(units.size(), 10u);
  for (size_t k = 0; k < units.size(); ++k) EXPECT_EQ(units[k].line, k < 5 ? 0 : 1) << "unit " << k;
  std::vector<TextUnit> words;
  ASSERT_EQ(Build(DELAY_MODE_WORDS, 0.3 * host.project().layer().font_size, 0, words), PF_Err_NONE);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].line, 0);
  EXPECT_EQ(words[1].line, 1);
}

TEST_F(TextUnitsHostTest, LinesWrappedInABoxAreLinesAsBrokenOnesAre) {
  SetText("Hello world");
  const double width = HostText().layout.lines.at(0).width;
  host.project().layer().box = std::array<double, 2>{0.7 * width, 10 * host.project().layer().font_size};
  ASSERT_EQ(HostText().layout.lines.size(), 2u) << "the box wraps the text after its space";
  std::vector<TextUnit> units;
  ASSERT_EQ(Build(DELAY_MODE_CHARACTERS, 0, 0, units), PF_Err_NONE);
  ASSERT_EQ(units.size(), 10u);
  for (size_t k = 0; k < units.size(); ++k) EXPECT_EQ(units[k].line, k < 5 ? 0 : 1) << "unit " << k;
  std::vector<TextUnit> words;
  ASSERT_EQ(Build(DELAY_MODE_WORDS, 0.3 * host.project().layer().font_size, 0, words), PF_Err_NONE);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].line, 0);
  EXPECT_EQ(words[1].line, 1);
}

TEST_F(TextUnitsHostTest, DownsampleHalvesEveryCoordinate) {
  SetText("Hello world");
  std::vector<TextUnit> full;
  ASSERT_EQ(Build(DELAY_MODE_CHARACTERS, 0, 0, full), PF_Err_NONE);
  host.in_data().downsample_x = PF_RationalScale{1, 2};
  host.in_data().downsample_y = PF_RationalScale{1, 2};
  std::vector<TextUnit> half;
  ASSERT_EQ(Build(DELAY_MODE_CHARACTERS, 0, 0, half), PF_Err_NONE);
  ASSERT_EQ(half.size(), full.size());
  EXPECT_EQ(GlyphsOfUnits(half, 0.5), VisibleGlyphs());
  for (size_t k = 0; k < half.size(); ++k) {
    const Bounds& f = full[k].bounds;
    EXPECT_TRUE(SameBounds(half[k].bounds, {f.min_x / 2, f.min_y / 2, f.max_x / 2, f.max_y / 2}))
        << Describe(half[k].bounds);
  }
}

TEST_F(TextUnitsHostTest, EmptyTextGivesNoUnits) {
  SetText("");
  host.call_log().Enable(true);
  std::vector<TextUnit> units;
  EXPECT_EQ(Build(DELAY_MODE_CHARACTERS, 5, 5, units), PF_Err_NONE);
  EXPECT_TRUE(units.empty());
  EXPECT_EQ(host.call_log().Count("AEGP_DisposeTextOutlines"), 1);
}

// Each call of the acquisition failing in turn: its code is the result, the
// calls after it are not made except the dispose, made once, and the host has
// everything back.
TEST_F(TextUnitsHostTest, EachFailingCallIsTheResultAndTheOutlinesAreDisposedOnce) {
  SetText("Hello world");
  struct Case {
    const char* call;
    int nth;
    size_t units; // grouped from the outlines read before the failure
  };
  const Case cases[] = {
      {"AEGP_ConvertCompToLayerTime", 1, 0}, {"AEGP_GetNewTextOutlines", 1, 0},    {"AEGP_GetNumTextOutlines", 1, 0},
      {"AEGP_GetIndexedTextOutline", 1, 0},  {"AEGP_GetIndexedTextOutline", 3, 2}, {"PF_PathNumSegments", 1, 0},
      {"PF_PathNumSegments", 3, 2},          {"PF_PathVertexInfo", 1, 0},          {"PF_PathVertexInfo", 13, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " #" + std::to_string(c.nth));
    host.faults().Clear();
    host.faults().FailCall(c.call, kFault, c.nth);
    host.call_log().Clear();
    host.call_log().Enable(true);
    std::vector<TextUnit> units;
    EXPECT_EQ(Build(DELAY_MODE_CHARACTERS, 0, 0, units), kFault);
    EXPECT_EQ(units.size(), c.units);
    EXPECT_EQ(host.call_log().Count("AEGP_DisposeTextOutlines"), 1);

    // After the failing call only the dispose (and the suite traffic around
    // it) follows.
    std::vector<std::string> entries = host.call_log().Entries();
    long seen = 0;
    auto failing = entries.begin();
    for (; failing != entries.end(); ++failing) {
      if (*failing == c.call && ++seen == c.nth) break;
    }
    ASSERT_NE(failing, entries.end());
    for (auto it = failing + 1; it != entries.end(); ++it) {
      EXPECT_TRUE(*it == "AEGP_DisposeTextOutlines" || *it == "AcquireSuite" || *it == "ReleaseSuite") << *it;
    }
    EXPECT_EQ(host.accounting().Outstanding("outlines"), 0);
    EXPECT_EQ(host.SuitesOutstanding(), 0);
  }
}

TEST_F(TextUnitsHostTest, AFailingDisposeIsTheResultWhenNothingFailedBefore) {
  SetText("Hello world");
  host.faults().FailCall("AEGP_DisposeTextOutlines", kFault);
  std::vector<TextUnit> units;
  EXPECT_EQ(Build(DELAY_MODE_CHARACTERS, 0, 0, units), kFault);
  EXPECT_EQ(units.size(), 10u); // the outlines were all read
  // A failed dispose still gives the handle back.
  EXPECT_EQ(host.accounting().Outstanding("outlines"), 0);
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

TEST_F(TextUnitsHostTest, AFailingDisposeDoesNotReplaceAnEarlierError) {
  SetText("Hello world");
  host.faults().FailCall("AEGP_GetNumTextOutlines", kFault);
  host.faults().FailCall("AEGP_DisposeTextOutlines", kFault + 1);
  std::vector<TextUnit> units;
  EXPECT_EQ(Build(DELAY_MODE_CHARACTERS, 0, 0, units), kFault);
  EXPECT_EQ(host.accounting().Outstanding("outlines"), 0);
}

TEST_F(TextUnitsHostTest, AMissingSuiteRaises516AndReleasesWhatWasTaken) {
  SetText("Hello world");
  struct Case {
    const char* suite;
    A_long version;
    long disposes; // the outlines are disposed once they were asked for
  };
  const Case cases[] = {
      {kAEGPLayerSuite, 14, 0},
      {kAEGPTextLayerSuite, 1, 0},
      {kPFPathDataSuite, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suite);
    host.faults().Clear();
    host.faults().MakeSuiteUnavailable(c.suite, c.version);
    host.call_log().Clear();
    host.call_log().Enable(true);
    std::vector<TextUnit> units;
    int thrown = 0;
    try {
      Build(DELAY_MODE_CHARACTERS, 0, 0, units);
    } catch (int code) {
      thrown = code;
    }
    EXPECT_EQ(thrown, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.call_log().Count("AEGP_DisposeTextOutlines"), c.disposes);
    EXPECT_EQ(host.accounting().Outstanding("outlines"), 0);
    EXPECT_EQ(host.SuitesOutstanding(), 0);
  }
}

TEST_F(TextUnitsHostTest, TheGuidesThresholdsGiveOneUnitPerCharacter) {
  // docs/guide.md, "How characters become units": at 96 pixels, THRESHOLD_Y
  // 30 keeps the accents and dots of Latin letters with their letters, and
  // THRESHOLD_X 48 keeps the parts of these Chinese characters together;
  // the defaults (10 and 0) give more units than characters.
  ASSERT_EQ(host.project().layer().font_size, 96);
  const struct {
    const char* text;
    double threshold_x, threshold_y;
  } cases[] = {
      {"ÏjÀÉÎÕÜçñ", 10, 30}, {"äöüÄÖÜßéèêëïîç", 10, 30}, {"你好世界", 48, 0}, {"中文字幕", 48, 0},
      {"文字动画", 48, 0},   {"字幕特效", 48, 0},        {"如何", 48, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetText(c.text);
    std::vector<TextUnit> units;
    ASSERT_EQ(Build(DELAY_MODE_CHARACTERS, c.threshold_x, c.threshold_y, units), PF_Err_NONE);
    EXPECT_EQ(GlyphsOfUnits(units), VisibleGlyphs());
    std::vector<TextUnit> by_default;
    ASSERT_EQ(Build(DELAY_MODE_CHARACTERS, 10, 0, by_default), PF_Err_NONE);
    EXPECT_GT(by_default.size(), VisibleGlyphs().size());
  }
}

} // namespace
} // namespace ravelline_test
