/*
 * Tests the hue rotation path. HueMatrixFor builds a matrix from an angle in degrees, and
 * HueRotatedPixel applies it to one pixel's colour, leaving alpha as it is. HueResultByte turns
 * each channel result into a byte by clipping to 0..1, scaling to 255 and truncating.
 * HueRotateColumn runs that per pixel down one column, reading through a HueRotateRefcon's source
 * world and writing its destination. Even at zero degrees the matrix is not an exact identity:
 * greys come out one level short in blue.
 */
#include "render/pixel_ops_hue.h"

#include <gtest/gtest.h>

#include <limits>

#include "effect/render/padded_world.h"

namespace ravelline {
namespace {

using ravelline_test::Channels;
using ravelline_test::ChannelsOf;
using ravelline_test::PaddedWorld;

// An angle in degrees, an input pixel and the exact bytes expected back.
struct HueCase {
  double angle;
  PF_Pixel in;
  Channels expected;
};

class HueRotatedPixelTest : public ::testing::TestWithParam<HueCase> {};

TEST_P(HueRotatedPixelTest, MatchesTheReferenceBytes) {
  const HueCase& c = GetParam();
  EXPECT_EQ(ChannelsOf(HueRotatedPixel(c.in, HueMatrixFor(c.angle))), c.expected) << "angle " << c.angle;
}

INSTANTIATE_TEST_SUITE_P(Pixels, HueRotatedPixelTest,
                         ::testing::Values(HueCase{0, {255, 255, 0, 0}, {255, 255, 0, 0}},
                                           HueCase{0, {255, 0, 255, 0}, {255, 0, 255, 0}},
                                           HueCase{0, {255, 0, 0, 255}, {255, 0, 0, 255}},
                                           // the blue row's 0.3 and 0.588 cost white one level of blue
                                           HueCase{0, {255, 255, 255, 255}, {255, 255, 255, 254}},
                                           HueCase{180, {255, 255, 0, 0}, {255, 0, 152, 152}},
                                           // above 1 clips to 255, below 0 to 0
                                           HueCase{90, {255, 255, 0, 0}, {255, 119, 0, 255}},
                                           // alpha travels unchanged
                                           HueCase{180, {77, 255, 0, 0}, {77, 0, 152, 152}},
                                           HueCase{0, {0, 0, 0, 0}, {0, 0, 0, 0}}));

// Every grey level from 1 to 255 keeps red and green but loses one level of blue. Level 0 stays 0,
// as the table above shows.
TEST(HueRotatedPixelTest, GreyLosesOneLevelOfBlueAtZeroDegrees) {
  const HueMatrix identity = HueMatrixFor(0);
  for (int v = 1; v < 256; ++v) {
    const A_u_char level = A_u_char(v);
    EXPECT_EQ(ChannelsOf(HueRotatedPixel(PF_Pixel{255, level, level, level}, identity)), (Channels{255, v, v, v - 1}))
        << "grey " << v;
  }
}

// 1.0 and above give 255, 0.5 gives 127 because 127.5 is truncated, and negative values and NaN
// give 0.
TEST(HueResultByteTest, ClipsToTheUnitRangeAndTruncates) {
  EXPECT_EQ(HueResultByte(1.5), 255);
  EXPECT_EQ(HueResultByte(1.0), 255);
  EXPECT_EQ(HueResultByte(0.5), 127);
  EXPECT_EQ(HueResultByte(-0.2), 0);
  EXPECT_EQ(HueResultByte(std::numeric_limits<double>::quiet_NaN()), 0);
}

// Called as the generic iterator calls it: thread 0, column 1 of 3. Only that destination column
// changes, and the source stays as it was.
TEST(HueRotateColumnTest, WritesOnlyItsColumnFromTheSourceWorld) {
  PaddedWorld source(3, 2);
  PaddedWorld destination(3, 2);
  source.Fill8(PF_Pixel{200, 255, 0, 0});
  destination.Fill8(PF_Pixel{1, 2, 3, 4});
  HueRotateRefcon refcon{source.world, destination.world, 180};

  EXPECT_EQ(HueRotateColumn(&refcon, 0, 1, 3), A_Err_NONE);

  for (A_long y = 0; y < 2; ++y) {
    EXPECT_EQ(ChannelsOf(destination.Pixel8(1, y)), (Channels{200, 0, 152, 152}));
    EXPECT_EQ(ChannelsOf(destination.Pixel8(0, y)), (Channels{1, 2, 3, 4}));
    EXPECT_EQ(ChannelsOf(destination.Pixel8(2, y)), (Channels{1, 2, 3, 4}));
    EXPECT_EQ(ChannelsOf(source.Pixel8(1, y)), (Channels{200, 255, 0, 0}));
  }
}

// Source and destination may be the same world, so a column can be rotated in place.
TEST(HueRotateColumnTest, WorksInPlaceAndIgnoresAnEmptyWorld) {
  PaddedWorld world(2, 3);
  world.Fill8(PF_Pixel{255, 255, 0, 0});
  HueRotateRefcon in_place{world.world, world.world, 90};
  EXPECT_EQ(HueRotateColumn(&in_place, 0, 0, 2), A_Err_NONE);
  for (A_long y = 0; y < 3; ++y) EXPECT_EQ(ChannelsOf(world.Pixel8(0, y)), (Channels{255, 119, 0, 255}));

  HueRotateRefcon empty{world.world, world.world, 90};
  // With a destination of height zero, the call succeeds and writes nothing, so column 1 keeps its
  // red.
  empty.destination.height = 0;
  EXPECT_EQ(HueRotateColumn(&empty, 0, 1, 2), A_Err_NONE);
  EXPECT_EQ(ChannelsOf(world.Pixel8(1, 0)), (Channels{255, 255, 0, 0}));
}

} // namespace
} // namespace ravelline
