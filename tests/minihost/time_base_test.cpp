// Layer times the host computes in doubles hold to the 32-bit range: a layer
// that starts a day before (or stretches far) saturates instead of wrapping
// round to a time of the other sign.
#include "minihost/time_base.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(LayerTimeTest, TimesPastThe32BitRangeSaturate) {
  constexpr A_long kMax = std::numeric_limits<A_long>::max();
  constexpr A_long kMin = std::numeric_limits<A_long>::min();
  struct Case {
    double in_point, stretch;
    A_Time comp_time;
    A_long layer_ticks;
  };
  const Case kCases[] = {
      {-86400, 1.0, {0, 30000}, kMax},  // 2.59e9 ticks after the in-point
      {86400, 1.0, {0, 30000}, kMin},   // as long before it
      {-86400, 0.05, {0, 3000}, kMax},  // 5.2e9 ticks at twenty times the speed
      {-86400, -0.05, {0, 3000}, kMin}, // reversed
      {2.0, 1.0, {9000, 3000}, 3000},   // a second after the in-point
  };
  for (const Case& c : kCases) {
    minihost::Layer layer;
    layer.in_point = c.in_point;
    layer.time_stretch = c.stretch;
    const A_Time layer_time = minihost::CompToLayerTime(layer, c.comp_time);
    EXPECT_EQ(layer_time.value, c.layer_ticks) << c.in_point << " s, stretch " << c.stretch;
    EXPECT_EQ(layer_time.scale, c.comp_time.scale);
  }
  minihost::Layer early;
  early.in_point = 86400;
  EXPECT_EQ(minihost::LayerToCompTime(early, A_Time{kMax, 30000}).value, kMax);
}

} // namespace
