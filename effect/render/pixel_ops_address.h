// Addressing shared by the render's pixel operations: the pixel in column x and
// row y of an 8 bpc world lies at data + y * (rowbytes with its two low bits
// cleared) + 4 * x.
#pragma once

#include <cstdint>

#include "pf_world.h"

namespace ravelline {

inline PF_Pixel* PixelAt(const PF_EffectWorld& world, A_long x, A_long y) {
  const intptr_t row_bytes = world.rowbytes & ~A_long(3);
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<char*>(world.data) + intptr_t(y) * row_bytes + intptr_t(x) * 4);
}

} // namespace ravelline
