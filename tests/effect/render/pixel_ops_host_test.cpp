// The pixel operations run by the stand-in host's iteration suites, which
// spread rows and columns over several threads.
#include <gtest/gtest.h>

#include "effect/render/host_world.h"
#include "effect/render/padded_world.h"
#include "host/suite_cache.h"
#include "render/pixel_ops.h"
#include "support/host_fixture.h"

namespace ravelline {
namespace {

using ravelline_test::Channels;
using ravelline_test::ChannelsOf;
using ravelline_test::HostWorld;

// Runs the pixel operations through the host's iteration suites, so the callbacks are spread over
// several threads as in a real render.
class PixelOpsHostTest : public ravelline_test::EffectHostTest {
 protected:
  // Walks rows 0 to height with no area, so the whole world is covered, and the same world serves
  // as source and destination: the operation works in place.
  PF_Err Iterate8(PF_EffectWorld& world, void* refcon, PF_IteratePixel8Func fn) {
    HostSuiteCache suites(host.in_data().pica_basicP);
    return suites.Iterate8Suite1()->iterate(&host.in_data(), 0, world.height, &world, nullptr, refcon, fn, &world);
  }
  // The generic iterator only counts, so width iterations make each call's index a column. The
  // world reaches the callback through refcon alone.
  A_Err IterateColumns(PF_EffectWorld& world, void* refcon, AEGP_IterateGenericFunc fn) {
    HostSuiteCache suites(host.in_data().pica_basicP);
    return suites.IterateSuite1()->AEGP_IterateGeneric(world.width, refcon, fn);
  }
};

// A pixel with alpha 0 is left as it was. Any other pixel gets the fill's colour and a new alpha
// of old red times old alpha / 255, truncated. For example (2, 1) has alpha 9 and red 254, so 254
// * 9 / 255 = 8.96 becomes 8.
TEST_F(PixelOpsHostTest, RecolorCoverageRecoloursDrawnPixelsInPlace) {
  HostWorld world(host, 64, 33);
  for (A_long y = 0; y < 33; ++y) {
    for (A_long x = 0; x < 64; ++x) {
      // x * 4 + y runs from 0 to 284, so the modulo gives every alpha byte, including several
      // zeros.
      const A_u_char alpha = A_u_char((x * 4 + y) % 256);
      world.Pixel(x, y) = PF_Pixel{alpha, A_u_char(255 - y), 7, 7};
    }
  }
  // The fill's own alpha plays no part: the new alpha comes from the pixel.
  PF_Pixel fill{0, 10, 20, 30};
  ASSERT_EQ(Iterate8(world.world, &fill, RecolorCoverage), PF_Err_NONE);
  for (A_long y = 0; y < 33; ++y) {
    for (A_long x = 0; x < 64; ++x) {
      const int alpha = (x * 4 + y) % 256;
      const Channels expected = alpha == 0 ? Channels{0, 255 - y, 7, 7} : Channels{(255 - y) * alpha / 255, 10, 20, 30};
      ASSERT_EQ(ChannelsOf(world.Pixel(x, y)), expected) << x << ", " << y;
    }
  }
}

// A layer image with many colours: scattered transparent pixels, and a lower
// part that is transparent but for a few pixels, so the row that decides is
// neither the last row nor the last one a thread walks.
PF_Pixel LayerPixel(A_long x, A_long y, A_long height) {
  const unsigned hash = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
  // For the 720-row test image the lower part starts below row 432.
  const bool lower = y > height * 3 / 5;
  // In the lower part only hash values divisible by 997 stay drawn. Above it, one hash value in
  // seven is transparent.
  const bool transparent = lower ? hash % 997 != 0 : hash % 7 == 0;
  if (transparent) return PF_Pixel{0, 9, 9, 9};
  // Alpha is 1 + hash % 255, which is never zero, so every pixel not chosen as transparent counts
  // as drawn.
  return PF_Pixel{A_u_char(1 + hash % 255), A_u_char(hash >> 8), A_u_char(hash >> 16), A_u_char(hash >> 24)};
}

TEST_F(PixelOpsHostTest, ConcurrentDetectionEqualsARowMajorWalkEveryRun) {
  constexpr A_long kWidth = 1280;
  constexpr A_long kHeight = 720;
  HostWorld world(host, kWidth, kHeight);
  PF_Pixel expected{77, 0, 0, 0};
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long x = 0; x < kWidth; ++x) {
      const PF_Pixel pixel = LayerPixel(x, y, kHeight);
      world.Pixel(x, y) = pixel;
      if (pixel.alpha == 0) continue;
      const PF_Pixel detected = DetectedColor(pixel); // single-threaded, row-major: the last one stays
      expected = PF_Pixel{77, detected.red, detected.green, detected.blue};
    }
  }
  // Thread scheduling can change from run to run, so the concurrent result must match the
  // row-major walk on every one of twelve runs.
  for (int run = 0; run < 12; ++run) {
    FillColorDetection detection;
    // Alpha 77 survives detection: only red, green and blue are replaced, which is why the
    // expected colour keeps 77.
    detection.color = PF_Pixel{77, 0, 0, 0};
    ASSERT_EQ(Iterate8(world.world, &detection, DetectFillColor), PF_Err_NONE);
    ASSERT_EQ(ChannelsOf(detection.color), ChannelsOf(expected)) << "run " << run;
  }
}

// Over a layer with no drawn pixel, detection changes nothing. The starting colour stays and y
// remains -1, meaning no row decided.
TEST_F(PixelOpsHostTest, DetectFillColorOverATransparentLayerKeepsTheColour) {
  HostWorld world(host, 16, 16);
  world.Fill(PF_Pixel{0, 255, 255, 255});
  FillColorDetection detection;
  detection.color = PF_Pixel{255, 10, 20, 30};
  ASSERT_EQ(Iterate8(world.world, &detection, DetectFillColor), PF_Err_NONE);
  EXPECT_EQ(ChannelsOf(detection.color), (Channels{255, 10, 20, 30}));
  EXPECT_EQ(detection.y, -1);
}

// 180 degrees turns opaque red into 0, 152, 152, and alpha 200 is kept. Source and destination are
// the same world, so each column is rotated in place.
TEST_F(PixelOpsHostTest, HueRotateColumnRotatesEveryColumn) {
  HostWorld world(host, 17, 9);
  world.Fill(PF_Pixel{200, 255, 0, 0});
  HueRotateRefcon refcon{world.world, world.world, 180};
  ASSERT_EQ(IterateColumns(world.world, &refcon, HueRotateColumn), A_Err_NONE);
  for (A_long y = 0; y < 9; ++y) {
    for (A_long x = 0; x < 17; ++x) ASSERT_EQ(ChannelsOf(world.Pixel(x, y)), (Channels{200, 0, 152, 152})) << x;
  }
}

// The refcon is the world itself. Alpha x * 19 runs from 0 to 228 across the columns and must come
// out untouched.
TEST_F(PixelOpsHostTest, GuidePaintingKeepsAlpha) {
  HostWorld world(host, 13, 7);
  for (A_long y = 0; y < 7; ++y) {
    for (A_long x = 0; x < 13; ++x) world.Pixel(x, y) = PF_Pixel{A_u_char(x * 19), 1, 2, 3};
  }
  ASSERT_EQ(IterateColumns(world.world, &world.world, PaintColumnMagenta), A_Err_NONE);
  for (A_long y = 0; y < 7; ++y) {
    for (A_long x = 0; x < 13; ++x) ASSERT_EQ(ChannelsOf(world.Pixel(x, y)), (Channels{x * 19, 255, 0, 255})) << x;
  }
}

} // namespace
} // namespace ravelline
