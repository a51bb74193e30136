/*
 * Maps the range percentages to unit indices and walks the units in sequence order, giving each a
 * time. Units outside the range, position 0 and the position equal to range.first restart from
 * base. Every other unit steps back by delay_ticks from the unit before it.
 */
#include "render/unit_range.h"

#include <algorithm>

#include "render/time_base.h"

namespace ravelline {
UnitRange SelectUnitRange(double range_start, double range_end, int unit_count) {
  UnitRange range;
  // Start 20 and end 60 over 10 units give [2, 6). Start 60 and end 20 give [2, 2), which is
  // empty.
  range.first = TruncateTime(std::min(range_start, range_end) * 0.01 * double(unit_count));
  range.last = TruncateTime(range_end * 0.01 * double(unit_count));
  return range;
}

bool UnitTakesBase(const std::vector<A_long>& indices, UnitRange range, size_t p) {
  const A_long index = indices.at(p);
  // p == 0 is tested first, so callers never read times[p - 1] at position 0. The second test
  // compares the position, not the index, with range.first.
  return p == 0 || A_long(p) == range.first || index < range.first || index >= range.last;
}

std::vector<A_long> UnitTimes(const std::vector<A_long>& indices, UnitRange range, A_long base, double delay_ticks) {
  std::vector<A_long> times(indices.size());
  for (size_t p = 0; p < indices.size(); ++p) {
    // With base 1000 and delay 50, positions 0, 1 and 2 (the last two inside the range) show 1000,
    // 950 and 900.
    times[p] = UnitTakesBase(indices, range, p) ? base : TruncateTime(double(times[p - 1]) - delay_ticks);
  }
  return times;
}

std::vector<A_long> UnitCloseTimes(const std::vector<A_long>& indices, UnitRange range, A_long base, double delay_ticks,
                                   A_long shutter_span) {
  std::vector<A_long> times(indices.size());
  for (size_t p = 0; p < indices.size(); ++p) {
    times[p] = UnitTakesBase(indices, range, p) ? TruncateTime(double(base) + double(shutter_span))
                                                : TruncateTime(double(times[p - 1]) - delay_ticks);
  }
  return times;
}

} // namespace ravelline
