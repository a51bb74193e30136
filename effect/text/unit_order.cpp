/*
 * Permutes a vector of text units in place for one order mode. Reverse and outside-in reverse the
 * vector, random swaps positions with a seeded generator, and increment and inside-out build a new
 * vector by reading positions below `count`.
 */
#include "text/unit_order.h"

#include <algorithm>
#include <utility>

#include "text/crt_rand.h"

namespace ravelline {
namespace {

void Shuffle(std::vector<TextUnit>& units, CrtRand& rand) {
  for (size_t i = 1; i < units.size(); ++i) {
    // j ranges over 0..i, so a unit may keep its place.
    const size_t j = static_cast<size_t>(rand.Next()) % (i + 1);
    if (j != i) std::swap(units.at(i), units.at(j));
  }
}

// Even positions below `count`, then odd ones.
std::vector<TextUnit> IncrementOrder(const std::vector<TextUnit>& units, int32_t count) {
  std::vector<TextUnit> order;
  // For count 5 this yields 0 2 4, then 1 3.
  for (int32_t i = 0; i < count; i += 2) order.push_back(units.at(static_cast<size_t>(i)));
  for (int32_t i = 1; i < count; i += 2) order.push_back(units.at(static_cast<size_t>(i)));
  return order;
}

// From the middle unit (the upper of two for an even length) outward, left
// before right at each distance.
std::vector<TextUnit> InsideOutOrder(const std::vector<TextUnit>& units, int32_t count) {
  // For five units middle is 2, giving 2 1 3 0 4; for four it is 2, giving 2 1 3 0.
  const int64_t middle = static_cast<int64_t>(units.size()) / 2;
  std::vector<TextUnit> order;
  order.push_back(units.at(static_cast<size_t>(middle)));
  for (int64_t d = 1; middle - d >= 0 || middle + d <= int64_t{count} - 1; ++d) {
    if (middle - d >= 0) order.push_back(units.at(static_cast<size_t>(middle - d)));
    if (middle + d <= int64_t{count} - 1) order.push_back(units.at(static_cast<size_t>(middle + d)));
  }
  return order;
}

} // namespace

PF_Err OrderTextUnits(std::vector<TextUnit>& units, int32_t order_mode, int32_t count, uint32_t seed) {
  CrtRand rand(seed);
  if (units.empty()) return PF_Err_NONE;
  switch (order_mode) {
  case ORDER_REVERSE:
    std::reverse(units.begin(), units.end());
    break;
  case ORDER_RANDOM:
    Shuffle(units, rand);
    break;
  case ORDER_INCREMENT:
    units = IncrementOrder(units, count);
    break;
  case ORDER_INSIDE_OUT:
    units = InsideOutOrder(units, count);
    break;
  case ORDER_OUTSIDE_IN:
    units = InsideOutOrder(units, count);
    // Reversing the inside-out walk puts the outermost units first: 4 0 3 1 2 for five.
    std::reverse(units.begin(), units.end());
    break;
  default:
    break;
  }
  return PF_Err_NONE;
}

} // namespace ravelline
