/*
 * Tests the per-pixel functions behind fill recolouring and fill-colour detection, each called as
 * a host iteration callback with a refcon, a position and an in and out pixel. RecolorCoverage
 * writes the fill's colour with the alpha that CoverageAlpha derives from the input's red and
 * alpha, and it leaves the out pixel untouched when the input alpha is 0. DetectFillColor never
 * writes the out pixel. Instead it stores in its FillColorDetection refcon the scaled colour and
 * position of the last pixel in row-major order, whatever order the host visits pixels in. A null
 * refcon is checked for each function and returns no error.
 */
#include "render/pixel_ops_fill.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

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
      // Every mismatch is counted, but only the first five are reported, which keeps the output
      // short across all 65536 pairs.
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
  // Alpha 99 would show in the output if the fill's alpha were used.
  PF_Pixel fill{99, 10, 20, 30}; // its alpha is not used
  PF_Pixel in = GetParam().in;
  PF_Pixel out{1, 2, 3, 4};
  EXPECT_EQ(RecolorCoverage(&fill, 0, 0, &in, &out), PF_Err_NONE);
  EXPECT_EQ(ChannelsOf(out), GetParam().expected);
}

// Output alpha is red·alpha/255 truncated; {200, 100, 0, 0} gives 100·200/255 = 78.4, so 78. A red
// of 0 still writes the fill with alpha 0, while an input alpha of 0 writes nothing.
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
  Channels color; // the refcon's colour afterwards; it starts as {7, 1, 2, 3}
  bool written;   // whether the pixel (3, 4) is recorded as the one that wrote it
};

class DetectFillColorTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectFillColorTest, WritesTheDetectedColourButNotAlpha) {
  FillColorDetection detection;
  detection.color = PF_Pixel{7, 1, 2, 3};
  PF_Pixel in = GetParam().in;
  PF_Pixel out{9, 9, 9, 9};
  EXPECT_EQ(DetectFillColor(&detection, 3, 4, &in, &out), PF_Err_NONE);
  EXPECT_EQ(ChannelsOf(detection.color), GetParam().color);
  // A FillColorDetection that has recorded no pixel has x and y equal to -1.
  EXPECT_EQ(detection.x, GetParam().written ? 3 : -1);
  EXPECT_EQ(detection.y, GetParam().written ? 4 : -1);
  EXPECT_EQ(ChannelsOf(out), (Channels{9, 9, 9, 9})); // never written
}

// Each channel is scaled by a factor near 255/alpha, then truncated and clipped; {128, 64, 0, 128}
// gives 64·255/128 = 127.5, so 127, and 128 gives just under 255, so 254. Alpha 7 stays because
// detection never writes alpha.
INSTANTIATE_TEST_SUITE_P(Pixels, DetectFillColorTest,
                         ::testing::Values(
                             // a channel equal to an opaque alpha lands just below 255
                             DetectCase{{255, 255, 255, 255}, {7, 254, 254, 254}, true},
                             DetectCase{{255, 255, 0, 0}, {7, 254, 0, 0}, true},
                             DetectCase{{128, 64, 0, 128}, {7, 127, 0, 254}, true},
                             // a channel above its alpha is clipped to 255
                             DetectCase{{10, 200, 10, 1}, {7, 255, 254, 25}, true},
                             // transparent pixels do nothing
                             DetectCase{{0, 255, 255, 255}, {7, 1, 2, 3}, false}));

// Pixels met in any order: the one last in row-major order decides.
struct DetectOrderCase {
  const char* name;
  std::vector<std::array<A_long, 2>> visits; // (x, y) in the order the host calls
  size_t winner;                             // position in `visits` of the pixel whose colour remains
};

class DetectFillColorOrderTest : public ::testing::TestWithParam<DetectOrderCase> {};

TEST_P(DetectFillColorOrderTest, TheLastPixelInRowMajorOrderWins) {
  // Each visit gets a distinct opaque colour, with red 10·(i+1) and green 3·i, so the remaining
  // colour identifies the winning visit.
  const auto colour_of_visit = [](size_t i) { return PF_Pixel{255, A_u_char(10 * (i + 1)), A_u_char(3 * i), 90}; };
  FillColorDetection detection;
  detection.color = PF_Pixel{200, 0, 0, 0};
  for (size_t i = 0; i < GetParam().visits.size(); ++i) {
    const auto [x, y] = GetParam().visits[i];
    PF_Pixel in = colour_of_visit(i);
    PF_Pixel out{};
    ASSERT_EQ(DetectFillColor(&detection, x, y, &in, &out), PF_Err_NONE);
  }
  const size_t w = GetParam().winner;
  // The expectation is computed with the same DetectedColor conversion the callback applies.
  const PF_Pixel expected = DetectedColor(colour_of_visit(w));
  EXPECT_EQ(ChannelsOf(detection.color), (Channels{200, expected.red, expected.green, expected.blue}));
  EXPECT_EQ(detection.x, GetParam().visits[w][0]);
  EXPECT_EQ(detection.y, GetParam().visits[w][1]);
}

// In "Interleaved", row 8 is the last row reached, and in it x 1 follows x 0, so visit 3 wins. In
// "SamePixelTwice", the repeat of an equal position does not replace the first visit.
INSTANTIATE_TEST_SUITE_P(Orders, DetectFillColorOrderTest,
                         ::testing::Values(DetectOrderCase{"InOrder", {{0, 0}, {1, 0}, {0, 1}}, 2},
                                           DetectOrderCase{"LaterRowFirst", {{0, 5}, {9, 4}, {3, 2}}, 0},
                                           DetectOrderCase{"SameRowBackwards", {{7, 3}, {6, 3}, {2, 3}}, 0},
                                           DetectOrderCase{"RowBeatsColumn", {{99, 1}, {0, 2}, {98, 1}}, 1},
                                           DetectOrderCase{"Interleaved", {{4, 0}, {0, 8}, {5, 0}, {1, 8}, {0, 7}}, 3},
                                           DetectOrderCase{"SamePixelTwice", {{2, 2}, {2, 2}}, 0}),
                         [](const ::testing::TestParamInfo<DetectOrderCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(DetectedChannelTest, ClipsAndTruncatesInSinglePrecision) {
  EXPECT_EQ(DetectedChannel(0, DetectScale(1)), 0);
  // DetectScale(1) is slightly below 255 in single precision, so a channel equal to its alpha
  // truncates to 254.
  EXPECT_EQ(DetectedChannel(1, DetectScale(1)), 254); // 254.99998 truncated
  EXPECT_EQ(DetectedChannel(2, DetectScale(1)), 255); // 509.99997 clipped
  // A NaN or negative scale yields 0 rather than a clipped or wrapped value.
  EXPECT_EQ(DetectedChannel(100, std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(DetectedChannel(100, -1.0f), 0);
}

TEST(DetectFillColorTest, NullRefconIsIgnored) {
  PF_Pixel in{255, 255, 255, 255};
  PF_Pixel out{};
  EXPECT_EQ(DetectFillColor(nullptr, 0, 0, &in, &out), PF_Err_NONE);
}

TEST(DetectFillColorTest, TheColourIsTheRecordsFirstMember) {
  // Code that reads the refcon as the PF_Pixel it starts with sees the colour.
  FillColorDetection detection;
  // Equal addresses show that the colour is at offset zero of the record.
  EXPECT_EQ(static_cast<void*>(&detection), static_cast<void*>(&detection.color));
}

} // namespace
} // namespace ravelline
