/*
 * Checks the two merges over runs of units. MergeEnclosedNeighbours makes one pass and joins a run
 * to its right neighbour when either box lies inside the other once grown by mx and my; negative
 * margins shrink the box instead. MergeWordsAndLines grows a run rightwards over the boxes that
 * follow while they start close enough to its right edge.
 */
#include "text/unit_merging.h"

#include <gtest/gtest.h>

#include <utility>

#include "text_test_support.h"

namespace ravelline_test {
namespace {

using ravelline::UnitRun;

// One run per box, holding unit k alone with line k·10, so a merged run's line shows which run it
// kept.
std::vector<UnitRun> SingleRuns(const std::vector<Bounds>& boxes) {
  std::vector<UnitRun> runs;
  for (uint32_t k = 0; k < boxes.size(); ++k) runs.push_back({boxes[k], k, k + 1, int(k) * 10});
  return runs;
}

using RangeList = std::vector<std::pair<size_t, size_t>>;

// Each run as the range of units it holds.
RangeList Ranges(const std::vector<UnitRun>& runs) {
  RangeList ranges;
  for (const UnitRun& run : runs) ranges.emplace_back(run.first, run.end);
  return ranges;
}

struct EnclosureCase {
  const char* name;
  std::vector<Bounds> boxes;
  double mx;
  double my;
  RangeList expected;
};

TEST(MergeEnclosedNeighbours, OnePassTable) {
  const EnclosureCase cases[] = {
      {"inside the neighbour shrunk by negative margins", {{2, 3, 8, 7}, {0, 0, 10, 10}}, -1, -2, {{0, 2}}},
      {"not inside by the full negative margin", {{0.5, 3, 8, 7}, {0, 0, 10, 10}}, -1, -2, {{0, 1}, {1, 2}}},
      {"the neighbour inside this one grown", {{0, 0, 10, 10}, {-2, 4, 5, 12}}, 2, 2, {{0, 2}}},
      {"a merged run meets its new neighbour only in the next pass",
       {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
       0,
       0,
       {{0, 2}, {2, 3}}},
      {"pairs merge along the pass", {{0, 0, 1, 1}, {0, 0, 1, 1}, {5, 5, 6, 6}, {5, 5, 6, 6}}, 0, 0, {{0, 2}, {2, 4}}},
      {"apart", {{0, 0, 1, 1}, {5, 5, 6, 6}}, 1, 1, {{0, 1}, {1, 2}}},
      {"one run", {{0, 0, 1, 1}}, 1, 1, {{0, 1}}},
      {"no runs", {}, 1, 1, {}},
  };
  for (const EnclosureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<UnitRun> runs = SingleRuns(c.boxes);
    // With three equal boxes, runs 0 and 1 join into {0, 2} and the pass moves on. Run 2 therefore
    // stays apart until MergeEnclosedNeighbours is called again.
    ravelline::MergeEnclosedNeighbours(runs, c.mx, c.my);
    EXPECT_EQ(Ranges(runs), c.expected);
  }
}

TEST(MergeWordsAndLines, GrownRunMeetsItsNewNeighbourAndKeepsItsLine) {
  // Each box starts less than 5 right of the previous run's right edge, so the
  // grown run takes them all; the last starts 5 beyond it.
  std::vector<UnitRun> runs = SingleRuns({{0, 0, 10, 10}, {12, 0, 20, 10}, {24, 2, 30, 12}, {35, 0, 40, 10}});
  ravelline::MergeWordsAndLines(runs, 5, 0);
  EXPECT_EQ(Ranges(runs), (RangeList{{0, 3}, {3, 4}}));
  EXPECT_EQ(runs[0].line, 0);
  EXPECT_EQ(runs[1].line, 30);
  EXPECT_TRUE(SameBounds(runs[0].bounds, {0, 0, 30, 12})) << Describe(runs[0].bounds);
}

} // namespace
} // namespace ravelline_test
