/*
 * Checks the guide column painters and the PixelAt address helper on small padded worlds. Each
 * painter is called the way the host's generic iterator calls it: the world is the refcon and the
 * loop index is a column. It must set that column's colour channels to its fixed colour, and leave
 * alpha and every other column as they were. PixelAt must step rows by rowbytes with its two low
 * bits masked, so flag bits kept there never shift an address.
 */
#include "render/pixel_ops_guide.h"

#include <gtest/gtest.h>

#include "effect/render/padded_world.h"
#include "render/pixel_ops_address.h"

namespace ravelline {
namespace {

using ravelline_test::Channels;
using ravelline_test::ChannelsOf;
using ravelline_test::PaddedWorld;

// One painter and the red, green and blue bytes it must leave in its column; name labels the
// instantiated test.
struct PaintCase {
  const char* name;
  AEGP_IterateGenericFunc paint;
  int red, green, blue;
};

class PaintColumnTest : public ::testing::TestWithParam<PaintCase> {};

TEST_P(PaintColumnTest, PaintsOneColumnAndKeepsAlpha) {
  const PaintCase& c = GetParam();
  PaddedWorld world(3, 4);
  world.Fill8(PF_Pixel{90, 1, 2, 3});
  // A zero alpha inside the painted column shows that alpha is carried through pixel by pixel, not
  // overwritten with a constant.
  world.Pixel8(2, 1).alpha = 0;
  // Arguments as the generic iterator passes them: refcon is the world, thread index 0, column 2
  // of 3 iterations.
  EXPECT_EQ(c.paint(&world.world, 0, 2, 3), A_Err_NONE);
  for (A_long y = 0; y < 4; ++y) {
    const int alpha = y == 1 ? 0 : 90;
    EXPECT_EQ(ChannelsOf(world.Pixel8(2, y)), (Channels{alpha, c.red, c.green, c.blue})) << c.name << " row " << y;
    EXPECT_EQ(ChannelsOf(world.Pixel8(1, y)), (Channels{90, 1, 2, 3})) << c.name << " row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(GuideColours, PaintColumnTest,
                         ::testing::Values(PaintCase{"red", PaintColumnRed, 255, 0, 0},
                                           PaintCase{"green", PaintColumnGreen, 0, 255, 0},
                                           PaintCase{"blue", PaintColumnBlue, 0, 0, 255},
                                           PaintCase{"magenta", PaintColumnMagenta, 255, 0, 255},
                                           PaintCase{"yellow", PaintColumnYellow, 255, 255, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Painting every column of a world whose alpha is all zero sets the colour but keeps alpha 0, so a
// guide painted where nothing is drawn stays invisible.
TEST(PaintColumnTest, TransparentWorldStaysInvisible) {
  PaddedWorld world(2, 2);
  for (A_long x = 0; x < 2; ++x) PaintColumnYellow(&world.world, 0, x, 2);
  for (A_long y = 0; y < 2; ++y) {
    for (A_long x = 0; x < 2; ++x) EXPECT_EQ(ChannelsOf(world.Pixel8(x, y)), (Channels{0, 255, 255, 0}));
  }
}

TEST(PixelAtTest, RowsStepByRowbytesWithTheTwoLowBitsCleared) {
  for (const A_long extra : {0, 1, 2, 3}) {
    // The expected offsets rest on 16 rowbytes and 4 bytes a pixel, so pixel (1, 2) sits at 2 * 16
    // + 4 = 36. With extra 3, rowbytes is 19, and 19 with the low two bits cleared is 16 again.
    PaddedWorld world(2, 3, 4, 8);
    world.world.rowbytes += extra; // flag bits a host may keep there
    const auto* base = reinterpret_cast<const char*>(world.world.data);
    EXPECT_EQ(reinterpret_cast<const char*>(PixelAt(world.world, 1, 2)) - base, 2 * 16 + 4) << "extra " << extra;
    EXPECT_EQ(reinterpret_cast<const char*>(PixelAt(world.world, 0, 1)) - base, 16) << "extra " << extra;
  }
}

} // namespace
} // namespace ravelline
