// The alpha flag of the mode flags: transfer_rect and transform_world take
// their source as straight colour (PF_MF_Alpha_STRAIGHT) or premultiplied
// colour (PF_MF_Alpha_PREMUL) and composite it onto a destination of
// straight colour. One colour held either way composites alike; straight
// bytes marked premultiplied come out too bright.
#include <string>
#include <vector>

#include "minihost/pixels/matrix.h"
#include "pixel_test_support.h"

namespace {

using pixel_test::Argb;
using pixel_test::PixelHostTest;
using pixel_test::Same;
using pixel_test::Show;
using pixel_test::TestWorld;

// Only these two values are compared; "only the alpha bit is read" shows that other bits set
// alongside the alpha flag change nothing.
constexpr PF_ModeFlags kStraight = PF_MF_Alpha_STRAIGHT;
constexpr PF_ModeFlags kPremul = PF_MF_Alpha_PREMUL;

// One row is used by both tests below: `src` is held as `flags` says, `opacity` 0 to 255 scales
// the source's alpha, and `expected` is the destination's straight colour afterwards.
struct AlphaCase {
  const char* what;
  PF_ModeFlags flags;
  PF_Pixel8 src;
  A_u_char opacity;
  PF_Pixel8 dst;
  PF_Pixel8 expected;
};

// Worked by hand on premultiplied values, e.g. half red over opaque blue:
// the source is (128, 128, 0, 0) premultiplied, the blue keeps 1 - 128/255 of
// itself: alpha 128 + 127 = 255, red 128, blue 255 x 127/255 = 127.
// clang-format off
const AlphaCase kAlphaCases[] = {
    {"straight half red over blue",             kStraight, Argb(128, 255, 0, 0),   255, Argb(255, 0, 0, 255),     Argb(255, 128, 0, 127)},
    {"premultiplied half red over blue",        kPremul,   Argb(128, 128, 0, 0),   255, Argb(255, 0, 0, 255),     Argb(255, 128, 0, 127)},
    {"straight bytes marked premultiplied",     kPremul,   Argb(128, 255, 0, 0),   255, Argb(255, 0, 0, 255),     Argb(255, 255, 0, 127)},
    {"premultiplied bytes marked straight",     kStraight, Argb(128, 128, 0, 0),   255, Argb(255, 0, 0, 255),     Argb(255, 64, 0, 127)},
    {"premultiplied over nothing unmultiplies", kPremul,   Argb(128, 64, 32, 0),   255, Argb(0, 0, 0, 0),         Argb(128, 128, 64, 0)},
    {"straight over nothing stays",             kStraight, Argb(128, 64, 32, 0),   255, Argb(0, 0, 0, 0),         Argb(128, 64, 32, 0)},
    {"premultiplied half over half",            kPremul,   Argb(128, 128, 0, 0),   255, Argb(128, 0, 0, 255),     Argb(192, 170, 0, 85)},
    {"straight half over half",                 kStraight, Argb(128, 255, 0, 0),   255, Argb(128, 0, 0, 255),     Argb(192, 170, 0, 85)},
    {"premultiplied at half opacity",           kPremul,   Argb(128, 128, 0, 0),   128, Argb(255, 0, 0, 255),     Argb(255, 64, 0, 191)},
    {"straight at half opacity",                kStraight, Argb(128, 255, 0, 0),   128, Argb(255, 0, 0, 255),     Argb(255, 64, 0, 191)},
    {"premultiplied zero alpha adds nothing",   kPremul,   Argb(0, 90, 90, 90),    255, Argb(200, 1, 2, 3),       Argb(200, 1, 2, 3)},
    {"straight zero alpha adds nothing",        kStraight, Argb(0, 90, 90, 90),    255, Argb(200, 1, 2, 3),       Argb(200, 1, 2, 3)},
    {"premultiplied opaque replaces",           kPremul,   Argb(255, 10, 20, 30),  255, Argb(255, 200, 200, 200), Argb(255, 10, 20, 30)},
    {"straight opaque replaces",                kStraight, Argb(255, 10, 20, 30),  255, Argb(255, 200, 200, 200), Argb(255, 10, 20, 30)},
    {"premultiplied at zero opacity",           kPremul,   Argb(255, 10, 20, 30),  0,   Argb(77, 1, 2, 3),        Argb(77, 1, 2, 3)},
    {"only the alpha bit is read",              kStraight | 0x100, Argb(128, 255, 0, 0), 255, Argb(255, 0, 0, 255), Argb(255, 128, 0, 127)},
};
// clang-format on

class AlphaModeTest : public PixelHostTest {};

TEST_F(AlphaModeTest, TransferRectCompositesTheSourceAsItsAlphaFlagSays) {
  for (const AlphaCase& c : kAlphaCases) {
    // Both worlds are filled with one pixel, so every neighbour of the pixel read back is the same
    // and the result does not depend on where it is sampled.
    TestWorld src(Worlds(), 3, 2);
    TestWorld dst(Worlds(), 3, 2);
    src.FillWith(c.src);
    dst.FillWith(c.dst);
    // Opacity is the composite mode's third field; rgb_only false composites alpha as well as
    // colour.
    const PF_CompositeMode mode{PF_Xfer_IN_FRONT, 0, c.opacity, false, 0};
    // No source rectangle, and the source is placed at 0,0 so that it covers the whole
    // destination.
    ASSERT_EQ(Transform().transfer_rect(host.effect_ref(), PF_Quality_HI, c.flags, PF_Field_FRAME, nullptr,
                                        &src.world(), &mode, nullptr, 0, 0, &dst.world()),
              PF_Err_NONE);
    // Traced for "premultiplied bytes marked straight": straight red 128 at alpha 128 multiplies
    // to 64 before compositing, half of what the correctly marked row gets.
    EXPECT_TRUE(Same(dst.at(2, 1), c.expected))
        << c.what << ": got " << Show(dst.at(2, 1)) << ", expected " << Show(c.expected);
  }
}

TEST_F(AlphaModeTest, TransformWorldCompositesTheSourceAsItsAlphaFlagSays) {
  for (const AlphaCase& c : kAlphaCases) {
    TestWorld src(Worlds(), 3, 2);
    TestWorld dst(Worlds(), 3, 2);
    src.FillWith(c.src);
    dst.FillWith(c.dst);
    const PF_CompositeMode mode{PF_Xfer_IN_FRONT, 0, c.opacity, false, 0};
    // With the identity matrix each destination pixel samples exactly its own source pixel, so the
    // same table applies as for transfer_rect.
    const PF_FloatMatrix identity = minihost::IdentityMatrix();
    // One matrix, read as mapping source to destination.
    ASSERT_EQ(host.utils().transform_world(host.effect_ref(), PF_Quality_HI, c.flags, PF_Field_FRAME, &src.world(),
                                           &mode, nullptr, &identity, 1, true, nullptr, &dst.world()),
              PF_Err_NONE);
    EXPECT_TRUE(Same(dst.at(1, 1), c.expected))
        << c.what << ": got " << Show(dst.at(1, 1)) << ", expected " << Show(c.expected);
  }
}

// A half-transparent white pixel moved by half a pixel over opaque black: the
// two destination pixels it reaches each get half its weight, premultiplied
// (64, 64, 64, 64), so grey 64 over black; the bytes of straight white marked
// premultiplied give twice that.
TEST_F(AlphaModeTest, TransformWorldMixesHalfTransparentEdgesAsItsAlphaFlagSays) {
  // `edge` is what each of the two destination pixels the moved source reaches should hold.
  struct Case {
    const char* what;
    PF_ModeFlags flags;
    PF_Pixel8 src;
    PF_Pixel8 edge;
  };
  const Case kCases[] = {
      {"straight", kStraight, Argb(128, 255, 255, 255), Argb(255, 64, 64, 64)},
      {"premultiplied", kPremul, Argb(128, 128, 128, 128), Argb(255, 64, 64, 64)},
      {"straight marked premultiplied", kPremul, Argb(128, 255, 255, 255), Argb(255, 128, 128, 128)},
  };
  const PF_Pixel8 black = Argb(255, 0, 0, 0);
  for (const Case& c : kCases) {
    TestWorld src(Worlds(), 1, 1);
    // Three pixels wide so that the pixel at x = 2, which the moved source never reaches, must
    // stay black.
    TestWorld dst(Worlds(), 3, 1);
    src.at(0, 0) = c.src;
    dst.FillWith(black);
    const PF_CompositeMode mode{PF_Xfer_IN_FRONT, 0, 255, false, 0};
    // The translation sits in the bottom row: x moves by 0.5 and y by 0, so the one source pixel
    // covers half of x = 0 and half of x = 1.
    const PF_FloatMatrix half_right{{{1, 0, 0}, {0, 1, 0}, {0.5, 0, 1}}};
    ASSERT_EQ(host.utils().transform_world(host.effect_ref(), PF_Quality_HI, c.flags, PF_Field_FRAME, &src.world(),
                                           &mode, nullptr, &half_right, 1, true, nullptr, &dst.world()),
              PF_Err_NONE);
    for (A_long x = 0; x < 3; ++x) {
      // x = 0 and x = 1 each take half of the source; x = 2 is untouched.
      const PF_Pixel8 expected = x < 2 ? c.edge : black;
      EXPECT_TRUE(Same(dst.at(x, 0), expected))
          << c.what << " at " << x << ": got " << Show(dst.at(x, 0)) << ", expected " << Show(expected);
    }
  }
}

} // namespace
