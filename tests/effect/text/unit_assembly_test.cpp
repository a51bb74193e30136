/*
 * Checks that AssembleUnits turns each run of placed units into one TextUnit. It walks each placed
 * unit's outlines from first_outline along next_outline until kEnd, in run order, and sums their
 * outline_count. The bounds and line come from the run, not from unit_bounds.
 */
#include "text/unit_assembly.h"

#include <gtest/gtest.h>

#include "text_test_support.h"

namespace ravelline_test {
namespace {

using ravelline::OutlinePlacement;
using ravelline::UnitRun;

TEST(AssembleUnits, TakesTheRunsOutlinesInJoinOrderAddsCountsAndTakesTheRunsBoxAndLine) {
  // Outlines 0..4; placed units: {3, 0}, {1, 4}, {2}.
  std::vector<TextOutline> outlines;
  for (int id = 0; id < 5; ++id) outlines.push_back(TaggedOutline(id, {double(id), 0, double(id) + 1, 1}));
  constexpr uint32_t kEnd = OutlinePlacement::kEnd;
  OutlinePlacement placement;
  placement.unit_bounds = {{0, 0, 9, 9}, {1, 1, 5, 5}, {2, 0, 3, 1}};
  placement.first_outline = {3, 1, 2};
  placement.last_outline = {0, 4, 2};
  placement.outline_count = {2, 2, 1};
  // next_outline is indexed by outline id: placed unit 0 walks 3 → 0 → end and unit 1 walks 1 → 4
  // → end, giving 3, 0, 1, 4 for the first run.
  placement.next_outline = {kEnd, 4, kEnd, 0, kEnd};
  const std::vector<UnitRun> runs = {{{0, 0, 30, 20}, 0, 2, 3}, {{2, 0, 3, 1}, 2, 3, 4}};

  const std::vector<TextUnit> units = ravelline::AssembleUnits(outlines, placement, runs);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(OutlineIds(units[0]), (std::vector<int>{3, 0, 1, 4}));
  EXPECT_EQ(units[0].outline_count, 4);
  EXPECT_TRUE(SameBounds(units[0].bounds, {0, 0, 30, 20}));
  EXPECT_EQ(units[0].line, 3);
  EXPECT_EQ(OutlineIds(units[1]), (std::vector<int>{2}));
  EXPECT_EQ(units[1].outline_count, 1);
  EXPECT_EQ(units[1].line, 4);
  // The copies keep their own boxes.
  EXPECT_TRUE(SameBounds(units[0].outlines[0].bounds, {3, 0, 4, 1}));
}

} // namespace
} // namespace ravelline_test
