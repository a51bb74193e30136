/*
 * Checks how a range of units is chosen by percent and how each unit's frame time is set from it.
 * SelectUnitRange maps start and end percentages of a unit count to a half-open range [first,
 * last). UnitTimes walks the units in order: the first unit whose index lies in the range gets the
 * base time, each later one lies one delay behind the previous, and units outside the range keep
 * the base. UnitCloseTimes does the same starting from the base plus its last argument.
 */
#include "render/unit_range.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace ravelline {
namespace {

// The identity order 0, 1, ..., n - 1 of unit indices.
std::vector<A_long> Indices(int n) {
  std::vector<A_long> indices(static_cast<size_t>(n));
  std::iota(indices.begin(), indices.end(), 0);
  return indices;
}

TEST(UnitRangeTest, SelectsByPercentOfTheUnitCount) {
  struct Case {
    double start, end;
    int n;
    A_long first, last;
  };
  // Percentages scale the count and round down: 25% and 75% of 10 are 2.5 and 7.5, giving [2, 7),
  // and 33.3% and 66.6% of 7 give [2, 4). With start past end, the range collapses to the end's
  // position: 20% of 10 gives [2, 2).
  const Case cases[] = {
      {0, 100, 10, 0, 10}, {25, 75, 10, 2, 7},    {80, 20, 10, 2, 2}, // start beyond end: empty
      {0, 100, 0, 0, 0},   {33.3, 66.6, 7, 2, 4}, {0, 0, 5, 0, 0},
  };
  for (const Case& c : cases) {
    const UnitRange r = SelectUnitRange(c.start, c.end, c.n);
    EXPECT_EQ(r.first, c.first) << c.start << "-" << c.end << " of " << c.n;
    EXPECT_EQ(r.last, c.last) << c.start << "-" << c.end << " of " << c.n;
  }
}

TEST(UnitTimesTest, EachUnitOfTheRangeLiesOneDelayBehindThePrevious) {
  EXPECT_EQ(UnitTimes(Indices(5), {0, 5}, 10, 1.0), (std::vector<A_long>{10, 9, 8, 7, 6}));
}

TEST(UnitTimesTest, FractionalDelaysTruncateTowardZeroAtEveryStep) {
  // Each step subtracts the delay from the previous truncated time: 3, 2.5 -> 2, 1.5 -> 1, 0.5 ->
  // 0, then -0.5 -> 0, truncated toward zero rather than floored; from -1, -1.5 also truncates
  // back to -1.
  EXPECT_EQ(UnitTimes(Indices(6), {0, 6}, 3, 0.5), (std::vector<A_long>{3, 2, 1, 0, 0, 0}));
  EXPECT_EQ(UnitTimes(Indices(3), {0, 3}, -1, 0.5), (std::vector<A_long>{-1, -1, -1}));
}

TEST(UnitTimesTest, ZeroDelayShowsTheBaseEverywhere) {
  EXPECT_EQ(UnitTimes(Indices(4), {0, 4}, 7, 0.0), (std::vector<A_long>{7, 7, 7, 7}));
}

TEST(UnitTimesTest, NegativeFrameTicksMakeLaterUnitsShowLaterTimes) {
  EXPECT_EQ(UnitTimes(Indices(3), {0, 3}, 10, -1.0), (std::vector<A_long>{10, 11, 12}));
}

TEST(UnitTimesTest, OnlyTheRangeIsDelayed) {
  const std::vector<A_long> times = UnitTimes(Indices(10), SelectUnitRange(25, 75, 10), 100, 1.0);
  // The range is [2, 7): unit 2 keeps the base 100 and units 3 to 6 step down by 1.
  EXPECT_EQ(times, (std::vector<A_long>{100, 100, 100, 99, 98, 97, 96, 100, 100, 100}));
}

TEST(UnitTimesTest, EmptyRangeDelaysNothing) {
  const std::vector<A_long> times = UnitTimes(Indices(4), SelectUnitRange(80, 20, 4), 5, 1.0);
  EXPECT_EQ(times, (std::vector<A_long>{5, 5, 5, 5}));
}

TEST(UnitTimesTest, ReorderedUnitsAreTestedByTheirIndex) {
  // Positions 1..3 hold the range's units in another order; their times still
  // follow their positions.
  const std::vector<A_long> indices{0, 3, 1, 2, 4};
  // Indices 3, 1 and 2 lie in [1, 4); the first one met keeps 50 and the next two step down by 2
  // to 48 and 46.
  EXPECT_EQ(UnitTimes(indices, {1, 4}, 50, 2.0), (std::vector<A_long>{50, 50, 48, 46, 50}));
}

TEST(UnitTimesTest, LargeDelaysSaturateInsteadOfOverflowing) {
  constexpr A_long kMin = std::numeric_limits<A_long>::min();
  constexpr A_long kMax = std::numeric_limits<A_long>::max();
  const std::vector<A_long> down = UnitTimes(Indices(4), {0, 4}, 0, 1e9);
  // Steps of 1e9 reach -2e9; -3e9 does not fit in A_long and clamps to its minimum. Going up, 3e9
  // clamps to the maximum.
  EXPECT_EQ(down, (std::vector<A_long>{0, -1000000000, -2000000000, kMin}));
  const std::vector<A_long> up = UnitTimes(Indices(4), {0, 4}, 0, -1.5e9);
  EXPECT_EQ(up, (std::vector<A_long>{0, 1500000000, kMax, kMax}));
}

TEST(UnitCloseTimesTest, CloseTimesFollowTheShutterThenTheDelay) {
  const std::vector<A_long> close = UnitCloseTimes(Indices(10), SelectUnitRange(25, 75, 10), 100, 1.5, 50);
  // The walk starts at 100 + 50 = 150 and truncates at each step: 148.5 -> 148, 146.5 -> 146, and
  // so on down to 142.
  EXPECT_EQ(close, (std::vector<A_long>{150, 150, 150, 148, 146, 144, 142, 150, 150, 150}));
}

} // namespace
} // namespace ravelline
