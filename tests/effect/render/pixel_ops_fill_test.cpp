#include "render/pixel_ops_fill.h"

#include <gtest/gtest.h>

#include <limits>

#include "effect/render/padded_world.h"

namespace ravelline {
namespace {

using ravelline_test::Channels;
using ravelline_test::ChannelsOf;

TEST(CoverageAlphaTest, EqualsTheIntegerQuotientForEveryPairOfBytes) {
  int mismatches = 0;
  for (int red = 0; red < 256; ++red) {
    for (int alpha = 0; alpha < 256; ++alpha) {
      const int got = CoverageAlpha(A_u_char(red), A_u_char(alpha));
      if (got != red * alpha / 255 && ++mismatches <= 5) {
        ADD_FAILURE() << "red " << red << " alpha " << alpha << ": " << got << ", expected " << red * alpha / 255;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

struct RecolorCase {
  PF_Pixel in;
  Channels expected; // out pixel, which starts as {1, 2, 3, 4}
};

class RecolorCoverageTest : public ::testing::TestWithParam<RecolorCase> {};

TEST_P(RecolorCoverageTest, TakesFillColourAndCoverageAlpha) {
  PF_Pixel fill{99, 10, 20, 30}; // its alpha is not used
  PF_Pixel in = GetParam().in;
  PF_Pixel out{1, 2, 3, 4};
  EXPECT_EQ(RecolorCoverage(&fill, 0, 0, &in, &out), PF_Err_NONE);
  EXPECT_EQ(ChannelsOf(out), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Pixels, RecolorCoverageTest,
                         ::testing::Values(RecolorCase{{255, 255, 255, 255}, {255, 10, 20, 30}},
                                           RecolorCase{{128, 255, 0, 0}, {128, 10, 20, 30}},
                                           RecolorCase{{128, 0, 255, 255}, {0, 10, 20, 30}},
                                           RecolorCase{{200, 100, 0, 0}, {78, 10, 20, 30}},
                                           // transparent: the out pixel keeps its value
                                           RecolorCase{{0, 255, 255, 255}, {1, 2, 3, 4}}));

TEST(RecolorCoverageTest, NullRefconLeavesThePixel) {
  PF_Pixel in{255, 255, 255, 255};
  PF_Pixel out{1, 2, 3, 4};
  EXPECT_EQ(RecolorCoverage(nullptr, 0, 0, &in, &out), PF_Err_NONE);
  EXPECT_EQ(ChannelsOf(out), (Channels{1, 2, 3, 4}));
}

struct DetectCase {
  PF_Pixel in;
  Channels color; // the refcon afterwards; it starts as {7, 1, 2, 3}
};

class DetectFillColorTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectFillColorTest, WritesTheDetectedColourButNotAlpha) {
  PF_Pixel color{7, 1, 2, 3};
  PF_Pixel in = GetParam().in;
  PF_Pixel out{9, 9, 9, 9};
  EXPECT_EQ(DetectFillColor(&color, 3, 4, &in, &out), PF_Err_NONE);
  EXPECT_EQ(ChannelsOf(color), GetParam().color);
  EXPECT_EQ(ChannelsOf(out), (Channels{9, 9, 9, 9})); // never written
}

INSTANTIATE_TEST_SUITE_P(Pixels, DetectFillColorTest,
                         ::testing::Values(
                             // a channel equal to an opaque alpha lands just below 255
                             DetectCase{{255, 255, 255, 255}, {7, 254, 254, 254}},
                             DetectCase{{255, 255, 0, 0}, {7, 254, 0, 0}},
                             DetectCase{{128, 64, 0, 128}, {7, 127, 0, 254}},
                             // a channel above its alpha is clipped to 255
                             DetectCase{{10, 200, 10, 1}, {7, 255, 254, 25}},
                             // transparent pixels do nothing
                             DetectCase{{0, 255, 255, 255}, {7, 1, 2, 3}}));

TEST(DetectedChannelTest, ClipsAndTruncatesInSinglePrecision) {
  EXPECT_EQ(DetectedChannel(0, DetectScale(1)), 0);
  EXPECT_EQ(DetectedChannel(1, DetectScale(1)), 254); // 254.99998 truncated
  EXPECT_EQ(DetectedChannel(2, DetectScale(1)), 255); // 509.99997 clipped
  EXPECT_EQ(DetectedChannel(100, std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(DetectedChannel(100, -1.0f), 0);
}

TEST(DetectFillColorTest, NullRefconIsIgnored) {
  PF_Pixel in{255, 255, 255, 255};
  PF_Pixel out{};
  EXPECT_EQ(DetectFillColor(nullptr, 0, 0, &in, &out), PF_Err_NONE);
}

} // namespace
} // namespace ravelline
