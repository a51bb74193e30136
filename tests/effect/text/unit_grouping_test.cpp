// Grouping tables: outlines in, units (outline ids, box, line, index, tracking)
// out.
#include "text/unit_grouping.h"

#include <gtest/gtest.h>

#include "text/tracking_offsets.h"
#include "text_test_support.h"

namespace ravelline_test {
namespace {

using ravelline::GroupingOptions;

// One unit the grouping should give: the outline ids in the unit's order, its box and line, and
// its tracking offset, which stays 0 in rows that set no tracking.
struct ExpectedUnit {
  std::vector<int> outline_ids;
  Bounds bounds;
  int line;
  double tracking_offset = 0;
};

// A table row. Options are positional as {delay mode, threshold_x, threshold_y, tracking,
// alignment}, as the word-mode row with tracking 2 and offsets 0 and 2 shows.
struct GroupingCase {
  const char* name;
  std::vector<TextOutline> outlines;
  GroupingOptions options;
  std::vector<ExpectedUnit> expected;
};

// Short names so that the table rows stay readable.
constexpr int kCharacters = ravelline::DELAY_MODE_CHARACTERS;
constexpr int kWords = ravelline::DELAY_MODE_WORDS;
constexpr int kLeft = ravelline::TRACKING_ALIGN_LEFT;

std::vector<GroupingCase> GroupingCases() {
  // The outer contour and the hole of an o. The hole's box lies inside the outer's, and in both o
  // rows the outer comes first in the unit, whatever order the two were listed in.
  const Bounds o_outer{0, 0, 10, 10};
  const Bounds o_hole{3, 3, 7, 7};
  return {
      {"no outlines", {}, {kCharacters, 5, 5, 2, kLeft}, {}},
      {"the letter o, hole listed first: one unit, enclosing outline first",
       TaggedOutlines({o_hole, o_outer}),
       {kCharacters, 0, 0, 0, kLeft},
       {{{1, 0}, o_outer, 0}}},
      {"the letter o, outer listed first: the hole joins the outer's unit",
       TaggedOutlines({o_outer, o_hole}),
       {kCharacters, 0, 0, 0, kLeft},
       {{{0, 1}, o_outer, 0}}},
      {"an outline placed as the enclosing one never joins a unit, even one holding (0, 0); "
       "an outline without vertices belongs to no unit",
       {TaggedOutline(0, {-2, -2, 2, 2}), TaggedOutline(1, {-5, -5, 5, 5}), EmptyOutline(2)},
       {kCharacters, 0, 0, 0, kLeft},
       {{{1, 0}, {-5, -5, 5, 5}, 0}}},
      {"the digit 8: both holes join the outer, whatever the order",
       TaggedOutlines({{2, 1, 8, 4}, {2, 6, 8, 9}, {0, 0, 10, 10}}),
       {kCharacters, 0, 0, 0, kLeft},
       {{{2, 0, 1}, {0, 0, 10, 10}, 0}}},
      {"boxes touching exactly with threshold_x 0 stay apart in word mode",
       TaggedOutlines({{0, 0, 10, 20}, {10, 0, 20, 20}}),
       {kWords, 0, 0, 0, kLeft},
       {{{0}, {0, 0, 10, 20}, 0}, {{1}, {10, 0, 20, 20}, 0}}},
      {"a left edge not right of the previous one starts a new line",
       TaggedOutlines({{0, 0, 10, 10}, {0, 20, 10, 30}, {20, 20, 30, 30}, {5, 40, 15, 50}}),
       {kCharacters, 0, 0, 0, kLeft},
       {{{0}, {0, 0, 10, 10}, 0}, {{1}, {0, 20, 10, 30}, 1}, {{2}, {20, 20, 30, 30}, 1}, {{3}, {5, 40, 15, 50}, 2}}},
      {"enclosure merge is inclusive: the dot joins the stem at threshold_x 10",
       TaggedOutlines({{10, 20, 14, 26}, {10, 30, 14, 60}}),
       {kCharacters, 10, 0, 0, kLeft},
       {{{0, 1}, {10, 20, 14, 60}, 0}}},
      {"enclosure merge: the dot stays apart at threshold_x 9.5",
       TaggedOutlines({{10, 20, 14, 26}, {10, 30, 14, 60}}),
       {kCharacters, 9.5, 0, 0, kLeft},
       {{{0}, {10, 20, 14, 26}, 0}, {{1}, {10, 30, 14, 60}, 1}}},
      {"the dot of an i joins through threshold_y (margins threshold_y / 2 across, threshold_y down)",
       TaggedOutlines({{10, 20, 14, 26}, {10, 30, 14, 60}, {30, 20, 40, 60}}),
       {kCharacters, 0, 10, 0, kLeft},
       {{{0, 1}, {10, 20, 14, 60}, 0}, {{2}, {30, 20, 40, 60}, 0}}},
      {"word mode: two words, offsets 0 and t with left alignment",
       TaggedOutlines({{0, 0, 10, 20}, {12, 0, 22, 20}, {40, 0, 50, 20}}),
       {kWords, 5, 0, 2, kLeft},
       {{{0, 1}, {0, 0, 22, 20}, 0, 0}, {{2}, {40, 0, 50, 20}, 0, 2}}},
      {"character mode skips the word merge",
       TaggedOutlines({{0, 0, 10, 20}, {12, 0, 22, 20}, {40, 0, 50, 20}}),
       {kCharacters, 6, 0, 2, kLeft},
       {{{0}, {0, 0, 10, 20}, 0, 0}, {{1}, {12, 0, 22, 20}, 0, 2}, {{2}, {40, 0, 50, 20}, 0, 4}}},
      {"a delay mode other than 2 acts as characters",
       TaggedOutlines({{0, 0, 10, 20}, {12, 0, 22, 20}}),
       {0, 6, 0, 0, kLeft},
       {{{0}, {0, 0, 10, 20}, 0}, {{1}, {12, 0, 22, 20}, 0}}},
      {"a large threshold_x joins a line in word mode; a new line stays apart",
       TaggedOutlines({{0, 0, 10, 20}, {30, 0, 40, 20}, {60, 0, 70, 20}, {0, 40, 10, 60}, {30, 40, 40, 60}}),
       {kWords, 25, 0, 0, kLeft},
       {{{0, 1, 2}, {0, 0, 70, 20}, 0}, {{3, 4}, {0, 40, 40, 60}, 1}}},
      {"a large threshold_y joins the lines as well in word mode",
       TaggedOutlines({{0, 0, 10, 20}, {30, 0, 40, 20}, {0, 40, 10, 60}, {30, 40, 40, 60}}),
       {kWords, 25, 20, 0, kLeft},
       {{{0, 1, 2, 3}, {0, 0, 40, 60}, 0}}},
      {"negative threshold_y: the word merge needs the boxes to overlap by -threshold_y",
       TaggedOutlines({{0, 0, 10, 10}, {12, 8, 22, 18}, {30, 0, 40, 10}, {42, 9, 52, 19}}),
       {kWords, 5, -2, 0, kLeft},
       {{{0, 1}, {0, 0, 22, 18}, 0}, {{2}, {30, 0, 40, 10}, 0}, {{3}, {42, 9, 52, 19}, 0}}},
      {"a single unit has line 0, index 0 and offset 0",
       TaggedOutlines({{4, 4, 8, 8}}),
       {kCharacters, 0, 0, 5, ravelline::TRACKING_ALIGN_CENTER},
       {{{0}, {4, 4, 8, 8}, 0, 0}}},
  };
}

TEST(GroupTextOutlines, Table) {
  for (const GroupingCase& c : GroupingCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<TextUnit> units = ravelline::GroupTextOutlines(c.outlines, c.options);
    // Asserting on the size stops a row with the wrong unit count before the per-unit checks index
    // past expected.
    ASSERT_EQ(units.size(), c.expected.size());
    for (size_t k = 0; k < units.size(); ++k) {
      const TextUnit& unit = units[k];
      const ExpectedUnit& e = c.expected[k];
      EXPECT_EQ(OutlineIds(unit), e.outline_ids) << "unit " << k;
      EXPECT_EQ(unit.outline_count, int(e.outline_ids.size())) << "unit " << k;
      EXPECT_TRUE(SameBounds(unit.bounds, e.bounds)) << "unit " << k << ": " << Describe(unit.bounds);
      EXPECT_EQ(unit.line, e.line) << "unit " << k;
      // Units are numbered by their place in the result, starting at 0.
      EXPECT_EQ(unit.index, int(k));
      EXPECT_EQ(unit.state.tracking_offset, e.tracking_offset) << "unit " << k;
    }
  }
}

// A hole listed before its outer, with thresholds and tracking set, still gives one unit whose
// first copy is the outer. Each copied outline keeps its own box, not the unit's.
TEST(GroupTextOutlines, CopiesInUnitsKeepTheirOwnBoxesAndLeaveTheRenderStateZero) {
  const std::vector<TextUnit> units =
      ravelline::GroupTextOutlines(TaggedOutlines({{3, 3, 7, 7}, {0, 0, 10, 10}}), {kWords, 5, 5, 3, kLeft});
  ASSERT_EQ(units.size(), 1u);
  ASSERT_EQ(units[0].outlines.size(), 2u);
  EXPECT_TRUE(SameBounds(units[0].outlines[0].bounds, {0, 0, 10, 10}));
  EXPECT_TRUE(SameBounds(units[0].outlines[1].bounds, {3, 3, 7, 7}));
  // A value-initialised UnitRenderState is the reference. Grouping leaves both state and
  // motion_state as built, and tracking_offset is 0 too, because a single unit at left alignment
  // gets 0·t.
  const ravelline::UnitRenderState zero{};
  for (const auto* state : {&units[0].state, &units[0].motion_state}) {
    EXPECT_EQ(state->position_delta_x, zero.position_delta_x);
    EXPECT_EQ(state->scale_ratio_x, zero.scale_ratio_x);
    EXPECT_EQ(state->opacity, zero.opacity);
    EXPECT_EQ(state->tracking_offset, zero.tracking_offset);
  }
}

} // namespace
} // namespace ravelline_test
