// Values a fuzz target draws from its input: doubles that favour the edges
// (zeros, NaN, infinities, the largest and smallest numbers) as well as
// ordinary small coordinates, so that boxes contain each other often enough.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <limits>

namespace ravelline_fuzz {

// Any double: a special value, a small whole or half coordinate, or raw bits.
inline double AnyDouble(FuzzedDataProvider& in) {
  using limits = std::numeric_limits<double>;
  static constexpr double kSpecial[] = {0.0,
                                        -0.0,
                                        1.0,
                                        -1.0,
                                        0.5,
                                        limits::quiet_NaN(),
                                        -limits::quiet_NaN(),
                                        limits::infinity(),
                                        -limits::infinity(),
                                        limits::max(),
                                        -limits::max(),
                                        limits::min(),
                                        limits::denorm_min(),
                                        limits::epsilon(),
                                        1e300,
                                        -1e300,
                                        2147483647.0,
                                        -2147483648.0,
                                        4294967296.0};
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
  case 0:
    return kSpecial[in.ConsumeIntegralInRange<size_t>(0, std::size(kSpecial) - 1)];
  case 1:
    return in.ConsumeIntegralInRange<int>(-64, 64) * 0.5;
  case 2:
    return in.ConsumeIntegralInRange<int>(-1000, 1000);
  default:
    return in.ConsumeFloatingPoint<double>();
  }
}

// A finite double between `low` and `high`, edges favoured.
inline double DoubleIn(FuzzedDataProvider& in, double low, double high) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
  case 0:
    return low;
  case 1:
    return high;
  case 2:
    return 0.0 >= low && 0.0 <= high ? 0.0 : low;
  default:
    return in.ConsumeFloatingPointInRange<double>(low, high);
  }
}

// An int32: mostly in [low, high], sometimes anything.
inline int32_t IntMostlyIn(FuzzedDataProvider& in, int32_t low, int32_t high) {
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return in.ConsumeIntegral<int32_t>();
  return in.ConsumeIntegralInRange<int32_t>(low, high);
}

} // namespace ravelline_fuzz
