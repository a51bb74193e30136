// The order in which units receive their delays (ORDER_MODIFIER).
#pragma once

#include <cstdint>
#include <vector>

#include "pf_basic.h"
#include "text/text_records.h"

namespace ravelline {

enum OrderMode : int32_t {
  ORDER_NONE = 1,       // unchanged
  ORDER_REVERSE = 2,    // 4 3 2 1 0
  ORDER_RANDOM = 3,     // shuffled, seeded by RANDOM_SEED
  ORDER_INCREMENT = 4,  // 0 2 4 1 3
  ORDER_INSIDE_OUT = 5, // 2 1 3 0 4
  ORDER_OUTSIDE_IN = 6, // 4 0 3 1 2
};

// Permutes `units` (in reading order; `count` is their number) by
// `order_mode`; each unit moves whole. Random orders come from a CrtRand seeded
// with `seed` for this call: position i, from 1 up, is exchanged with position
// Next() mod (i + 1). Any other mode leaves the order. Returns 0.
PF_Err OrderTextUnits(std::vector<TextUnit>& units, int32_t order_mode, int32_t count, uint32_t seed);

} // namespace ravelline
