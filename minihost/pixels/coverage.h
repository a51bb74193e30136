// Where a world has coverage: the pixels with any alpha.
#pragma once

#include "minihost/pixels/world_buffer.h"

namespace minihost {

// Columns [first, last) of a row; empty when first == last.
struct ColumnSpan {
  A_long first = 0, last = 0;
};

// The columns of row `y` of `world` from its first pixel with any alpha to
// its last; empty when the row has none.
inline ColumnSpan CoveredColumns(const PF_EffectWorld& world, A_long y) {
  const PF_Pixel8* row = PixelRow8(world, y);
  A_long first = 0;
  while (first < world.width && row[first].alpha == 0) ++first;
  if (first == world.width) return ColumnSpan{};
  A_long last = world.width;
  while (row[last - 1].alpha == 0) --last;
  return ColumnSpan{first, last};
}

} // namespace minihost
