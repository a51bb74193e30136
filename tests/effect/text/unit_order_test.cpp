/*
 * Checks OrderTextUnits, which reorders a vector of units in place by mode and, in random mode, by
 * a seed. Each unit carries an outline, box, line and tracking offset tied to its index, so Order
 * can see that every unit moved whole before reading off the sequence. Unknown modes (0, 7 and −1)
 * keep reading order.
 */
#include "text/unit_order.h"

#include <gtest/gtest.h>

#include "text/crt_rand.h"
#include "text_test_support.h"

namespace ravelline_test {
namespace {

using namespace ravelline;

// Units 0 .. count-1 in reading order, each with its own outline, box and line
// so that a unit can be seen to move whole.
std::vector<TextUnit> NumberedUnits(int count) {
  std::vector<TextUnit> units;
  for (int i = 0; i < count; ++i) {
    TextUnit unit;
    const Bounds box{double(i), 0, double(i) + 1, 1};
    AppendOutline(unit, TaggedOutline(i, box));
    unit.bounds = box;
    unit.line = 100 + i;
    unit.index = i;
    unit.state.tracking_offset = 0.5 * i;
    units.push_back(unit);
  }
  return units;
}

// The indices in sequence order, after checking that every unit moved whole.
std::vector<int> Order(const std::vector<TextUnit>& units) {
  std::vector<int> order;
  for (const TextUnit& unit : units) {
    const int i = unit.index;
    EXPECT_EQ(OutlineIds(unit), std::vector<int>{i});
    EXPECT_EQ(unit.line, 100 + i);
    EXPECT_EQ(unit.bounds.min_x, double(i));
    EXPECT_EQ(unit.state.tracking_offset, 0.5 * i);
    order.push_back(i);
  }
  return order;
}

// Passes count itself as the third argument and expects PF_Err_NONE.
std::vector<int> Ordered(int count, int mode, uint32_t seed = 0) {
  std::vector<TextUnit> units = NumberedUnits(count);
  EXPECT_EQ(OrderTextUnits(units, mode, count, seed), PF_Err_NONE);
  return Order(units);
}

struct OrderCase {
  int mode;
  int count;
  std::vector<int> expected;
};

TEST(OrderTextUnits, DeterministicModesTable) {
  // Worked from the rows: increment takes the even indices, then the odd ones (5 units give 0, 2,
  // 4, 1, 3). Inside-out starts at count / 2 and alternates left and right (5 give 2, 1, 3, 0, 4).
  // Outside-in alternates between the ends, starting from the last unit when count is odd (5 give
  // 4, 0, 3, 1, 2).
  const OrderCase cases[] = {
      {ORDER_NONE, 1, {0}},
      {ORDER_NONE, 2, {0, 1}},
      {ORDER_NONE, 5, {0, 1, 2, 3, 4}},
      {ORDER_REVERSE, 1, {0}},
      {ORDER_REVERSE, 2, {1, 0}},
      {ORDER_REVERSE, 4, {3, 2, 1, 0}},
      {ORDER_REVERSE, 5, {4, 3, 2, 1, 0}},
      {ORDER_RANDOM, 1, {0}},
      {ORDER_INCREMENT, 1, {0}},
      {ORDER_INCREMENT, 2, {0, 1}},
      {ORDER_INCREMENT, 4, {0, 2, 1, 3}},
      {ORDER_INCREMENT, 5, {0, 2, 4, 1, 3}},
      {ORDER_INCREMENT, 6, {0, 2, 4, 1, 3, 5}},
      {ORDER_INSIDE_OUT, 1, {0}},
      {ORDER_INSIDE_OUT, 2, {1, 0}},
      {ORDER_INSIDE_OUT, 4, {2, 1, 3, 0}},
      {ORDER_INSIDE_OUT, 5, {2, 1, 3, 0, 4}},
      {ORDER_INSIDE_OUT, 6, {3, 2, 4, 1, 5, 0}},
      {ORDER_OUTSIDE_IN, 1, {0}},
      {ORDER_OUTSIDE_IN, 2, {0, 1}},
      {ORDER_OUTSIDE_IN, 4, {0, 3, 1, 2}},
      {ORDER_OUTSIDE_IN, 5, {4, 0, 3, 1, 2}},
      {ORDER_OUTSIDE_IN, 6, {0, 5, 1, 4, 2, 3}},
      {0, 4, {0, 1, 2, 3}},
      {7, 4, {0, 1, 2, 3}},
      {-1, 4, {0, 1, 2, 3}},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(Ordered(c.count, c.mode), c.expected) << "mode " << c.mode << ", " << c.count << " units";
  }
}

TEST(OrderTextUnits, RandomTwoUnitsSwapOnAnEvenFirstValue) {
  // The only draw is Next() mod 2: an even value picks position 0 and swaps.
  bool seen[2] = {false, false};
  // Sixteen seeds are enough here to see both parities, which the last check demands, so both
  // outcomes are exercised.
  for (uint32_t seed = 0; seed < 16; ++seed) {
    const int parity = CrtRand(seed).Next() % 2;
    seen[parity] = true;
    EXPECT_EQ(Ordered(2, ORDER_RANDOM, seed), parity == 0 ? (std::vector<int>{1, 0}) : (std::vector<int>{0, 1}))
        << "seed " << seed;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST(OrderTextUnits, RandomOrderFollowsTheWindowsRuntimeSequence) {
  // Seed 1 draws 41, 18467, 6334, 26500: j = 1, 2, 2, 0 for i = 1 .. 4.
  EXPECT_EQ(Ordered(5, ORDER_RANDOM, 1), (std::vector<int>{4, 1, 3, 2, 0}));
}

TEST(OrderTextUnits, RandomOrderDependsOnlyOnTheSeed) {
  const std::vector<int> first = Ordered(20, ORDER_RANDOM, 1234);
  EXPECT_EQ(Ordered(20, ORDER_RANDOM, 1234), first);
  EXPECT_NE(Ordered(20, ORDER_RANDOM, 1235), first);
  // Sorted, the shuffled indices must equal ORDER_NONE's 0 to 19, so the shuffle is a permutation.
  std::vector<int> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, Ordered(20, ORDER_NONE));
}

} // namespace
} // namespace ravelline_test
