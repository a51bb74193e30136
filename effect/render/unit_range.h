// Which units the range selector picks, and the time every unit shows.
#pragma once

#include <cstddef>
#include <vector>

#include "pf_basic.h"

namespace ravelline {

struct UnitRange {
  A_long first = 0; // units whose index lies in [first, last) are selected
  A_long last = 0;
};

// range_start and range_end in percent of `unit_count`; the end of the range
// is range_end itself, so a start beyond the end selects nothing.
UnitRange SelectUnitRange(double range_start, double range_end, int unit_count);

// Whether the unit at position p shows the base time: the first position, the
// first unit of the range, and every unit whose index lies outside the range.
bool UnitTakesBase(const std::vector<A_long>& indices, UnitRange range, std::size_t p);

// The time of every unit, walked in sequence order: the first unit of the range
// and every unit outside it show `base`; inside the range each unit lies
// `delay_ticks` behind the one before it, truncated toward zero at every step.
// `indices[p]` is the index of the unit at position p.
std::vector<A_long> UnitTimes(const std::vector<A_long>& indices, UnitRange range, A_long base, double delay_ticks);

// The shutter-close time of every unit: `shutter_span` after the unit's time
// for units that show `base`, else the previous close time less `delay_ticks`.
std::vector<A_long> UnitCloseTimes(const std::vector<A_long>& indices, UnitRange range, A_long base, double delay_ticks,
                                   A_long shutter_span);

} // namespace ravelline
