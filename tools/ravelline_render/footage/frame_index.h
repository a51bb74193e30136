// Which frame of a footage file a layer time shows: frames are `rate` a
// second from time 0, each shown from its own start until the next one's.
// A tiny allowance takes a time that arithmetic left a hair short of a
// frame's start (3 × (1/3)) as that frame.
#pragma once

#include <cmath>

namespace ravelline_render {

// floor(seconds × rate + 1e-9), clamped to [0, count - 1]; 0 for a time that
// is not a number. `rate` > 0, `count` >= 1.
inline long FrameIndexAt(double seconds, double rate, long count) {
  const double index = std::floor(seconds * rate + 1e-9);
  if (!(index > 0.0)) return 0; // also NaN
  if (index >= double(count - 1)) return count - 1;
  return long(index);
}

} // namespace ravelline_render
