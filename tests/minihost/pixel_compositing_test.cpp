// Compositing formulas, transfer_rect, fill and the colour parameter query.
#include <string>

#include "minihost/pixels/compositing.h"
#include "pixel_test_support.h"

namespace {

using pixel_test::Argb;
using pixel_test::PixelHostTest;
using pixel_test::Same;
using pixel_test::Show;
using pixel_test::TestWorld;

// One worked case: the source is given in straight colour and premultiplied before compositing,
// with opacity as a byte and the destination and the expected result as straight bytes.
struct CompositeCase {
  const char* what;
  PF_TransferMode mode;
  PF_Pixel8 src;
  A_u_char opacity;
  PF_Pixel8 dst;
  PF_Pixel8 expected;
};

// Expected values worked by hand from the over operator on premultiplied
// colour, e.g. half red over opaque blue: alpha 128 + 255 (1 - 128/255) = 255,
// red 200 x 128/255 = 100.4, blue 50 x 128/255 + 255 (1 - 128/255) = 152.1.
const CompositeCase kCompositeCases[] = {
    {"half source over opaque", PF_Xfer_IN_FRONT, Argb(128, 200, 100, 50), 255, Argb(255, 0, 0, 255),
     Argb(255, 100, 50, 152)},
    {"half source at half opacity", PF_Xfer_IN_FRONT, Argb(128, 200, 100, 50), 128, Argb(255, 0, 0, 255),
     Argb(255, 50, 25, 203)},
    {"opaque source replaces", PF_Xfer_IN_FRONT, Argb(255, 10, 20, 30), 255, Argb(200, 90, 90, 90),
     Argb(255, 10, 20, 30)},
    {"transparent source keeps every byte", PF_Xfer_IN_FRONT, Argb(0, 200, 200, 200), 255, Argb(0, 9, 9, 9),
     Argb(0, 9, 9, 9)},
    {"zero opacity keeps every byte", PF_Xfer_IN_FRONT, Argb(255, 200, 200, 200), 0, Argb(77, 1, 2, 3),
     Argb(77, 1, 2, 3)},
    {"half over transparent keeps its colour", PF_Xfer_IN_FRONT, Argb(128, 200, 100, 50), 255, Argb(0, 0, 0, 0),
     Argb(128, 200, 100, 50)},
    {"half over half", PF_Xfer_IN_FRONT, Argb(128, 255, 0, 0), 255, Argb(128, 0, 0, 255), Argb(192, 170, 0, 85)},
    {"behind a half pixel", PF_Xfer_BEHIND, Argb(255, 10, 20, 30), 255, Argb(128, 200, 0, 0), Argb(255, 105, 10, 15)},
    {"behind an opaque pixel", PF_Xfer_BEHIND, Argb(255, 10, 20, 30), 255, Argb(255, 1, 2, 3), Argb(255, 1, 2, 3)},
    {"copy at half opacity", PF_Xfer_COPY, Argb(255, 10, 20, 30), 128, Argb(255, 1, 2, 3), Argb(128, 10, 20, 30)},
};

// The opacity byte becomes a fraction of full scale. Behind, for example: alpha is 128 + 255 (1 -
// 128/255) = 255, and red is 200 x 128/255 + 10 x 127/255 = 105.4, which rounds to 105.
TEST(PixelCompositeFormula, MatchesTheOverOperatorWorkedByHand) {
  for (const CompositeCase& c : kCompositeCases) {
    const PF_Pixel8 got = minihost::Composite(c.mode, minihost::Premultiply(c.src), c.opacity / 255.0f, c.dst);
    EXPECT_TRUE(Same(got, c.expected)) << c.what << ": got " << Show(got) << ", expected " << Show(c.expected);
  }
}

// Every alpha from 1 to 255 with every colour value must come back byte for byte; alpha 0 is left
// out, because no colour survives it.
TEST(PixelCompositeFormula, PremultiplyThenUnpremultiplyRoundTripsEveryVisiblePixel) {
  int mismatches = 0;
  for (int a = 1; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      const PF_Pixel8 p = Argb(a, c, 255 - c, c / 2);
      mismatches += Same(minihost::Unpremultiply(minihost::Premultiply(p)), p) ? 0 : 1;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The source's 2 x 2 rectangle of half-alpha pixels at (1, 1) is placed with its corner at the
// destination point on a blue world, and only the pixels of the clipped rectangle may change.
TEST_F(PixelHostTest, TransferRectCompositesTheRectangleInFrontAtItsPlaceAndClips) {
  struct Case {
    const char* what;
    A_long dest_x, dest_y;
    // Rectangles are left, top, right, bottom, with right and bottom excluded.
    PF_Rect changed; // destination pixels that receive the source
  };
  const Case cases[] = {
      {"inside", 3, 2, {3, 2, 5, 4}},
      {"past the right and bottom edges", 5, 4, {5, 4, 6, 5}},
      {"past the left and top edges", -1, -1, {0, 0, 1, 1}},
      {"entirely outside", 9, 9, {0, 0, 0, 0}},
  };
  const PF_Pixel8 blue = Argb(255, 0, 0, 255);
  const PF_Pixel8 composited = Argb(255, 50, 25, 203); // half source at half opacity over blue
  for (const Case& c : cases) {
    TestWorld src(Worlds(), 4, 3);
    TestWorld dst(Worlds(), 6, 5);
    src.FillWith(Argb(255, 255, 255, 255)); // outside the source rectangle: must not be used
    for (A_long y = 1; y < 3; ++y) {
      for (A_long x = 1; x < 3; ++x) src.at(x, y) = Argb(128, 200, 100, 50);
    }
    dst.FillWith(blue);
    const PF_Rect src_rect{1, 1, 3, 3};
    // In front at opacity 128, the case worked by hand in the formula table.
    const PF_CompositeMode mode{PF_Xfer_IN_FRONT, 0, 128, false, 0};
    ASSERT_EQ(Transform().transfer_rect(host.effect_ref(), PF_Quality_HI, PF_MF_Alpha_STRAIGHT, PF_Field_FRAME,
                                        &src_rect, &src.world(), &mode, nullptr, c.dest_x, c.dest_y, &dst.world()),
              PF_Err_NONE);
    for (A_long y = 0; y < 5; ++y) {
      for (A_long x = 0; x < 6; ++x) {
        // The test for whether a pixel lies inside treats the rectangle as half-open.
        const bool inside = x >= c.changed.left && x < c.changed.right && y >= c.changed.top && y < c.changed.bottom;
        EXPECT_TRUE(Same(dst.at(x, y), inside ? composited : blue)) << c.what << " at " << x << "," << y;
      }
    }
  }
}

// Transfer_rect must refuse dissolve, a null mode, a world without pixels and a null destination,
// and must pass an injected fault through.
TEST_F(PixelHostTest, TransferRectRefusesWhatItCannotComposite) {
  TestWorld world(Worlds(), 4, 4);
  const PF_CompositeMode dissolve{PF_Xfer_DISSOLVE, 0, 255, false, 0};
  const PF_CompositeMode in_front{PF_Xfer_IN_FRONT, 0, 255, false, 0};
  PF_EffectWorld empty{};
  auto transfer = [&](const PF_EffectWorld* src, const PF_CompositeMode* mode, PF_EffectWorld* dst) {
    return Transform().transfer_rect(host.effect_ref(), PF_Quality_HI, PF_MF_Alpha_STRAIGHT, PF_Field_FRAME, nullptr,
                                     src, mode, nullptr, 0, 0, dst);
  };
  EXPECT_EQ(transfer(&world.world(), &dissolve, &world.world()), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(transfer(&world.world(), nullptr, &world.world()), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(transfer(&empty, &in_front, &world.world()), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(transfer(&world.world(), &in_front, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  host.faults().FailCall("transfer_rect", PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(transfer(&world.world(), &in_front, &world.world()), PF_Err_OUT_OF_MEMORY);
}

// A null colour fills with transparent black, a null rectangle fills the whole world, a rectangle
// is clipped to the world, and one wholly outside changes nothing.
TEST_F(PixelHostTest, FillSetsTheWholeWorldOrAClippedRectangle) {
  struct Case {
    const char* what;
    bool with_color;
    bool with_rect;
    PF_Rect rect;
    PF_Rect changed;
  };
  const Case cases[] = {
      {"whole world", true, false, {}, {0, 0, 7, 5}},
      {"rectangle", true, true, {2, 1, 4, 3}, {2, 1, 4, 3}},
      {"rectangle clipped", true, true, {-3, 3, 20, 9}, {0, 3, 7, 5}},
      {"transparent black", false, true, {1, 1, 6, 4}, {1, 1, 6, 4}},
      {"rectangle outside", true, true, {8, 0, 9, 5}, {0, 0, 0, 0}},
  };
  // A distinct non-zero value, so any pixel the fill missed can be told apart.
  const PF_Pixel8 before = Argb(9, 8, 7, 6);
  const PF_Pixel8 color = Argb(255, 10, 20, 30);
  for (const Case& c : cases) {
    TestWorld world(Worlds(), 7, 5);
    world.FillWith(before);
    ASSERT_EQ(host.utils().fill(host.effect_ref(), c.with_color ? &color : nullptr, c.with_rect ? &c.rect : nullptr,
                                &world.world()),
              PF_Err_NONE);
    const PF_Pixel8 after = c.with_color ? color : Argb(0, 0, 0, 0);
    for (A_long y = 0; y < 5; ++y) {
      for (A_long x = 0; x < 7; ++x) {
        const bool inside = x >= c.changed.left && x < c.changed.right && y >= c.changed.top && y < c.changed.bottom;
        EXPECT_TRUE(Same(world.at(x, y), inside ? after : before)) << c.what << " at " << x << "," << y;
      }
    }
  }
}

// In a float world each byte of the colour becomes a fraction of 255: 51 gives 0.2 and 102 gives
// 0.4.
TEST_F(PixelHostTest, FillOfAFloatWorldUsesTheColourAsFractions) {
  PF_EffectWorld world{};
  ASSERT_EQ(PfWorlds().PF_NewWorld(host.effect_ref(), 3, 2, true, PF_PixelFormat_ARGB128, &world), PF_Err_NONE);
  const PF_Pixel8 color = Argb(255, 51, 0, 102);
  EXPECT_EQ(host.utils().fill(host.effect_ref(), &color, nullptr, &world), PF_Err_NONE);
  // Rowbytes counts bytes, so the step to the second row is taken on a byte pointer before it is
  // cast to float pixels.
  const auto* last_row =
      reinterpret_cast<const PF_PixelFloat*>(reinterpret_cast<const std::uint8_t*>(world.data) + world.rowbytes);
  EXPECT_FLOAT_EQ(last_row[2].alpha, 1.0f);
  EXPECT_FLOAT_EQ(last_row[2].red, 0.2f);
  EXPECT_FLOAT_EQ(last_row[2].green, 0.0f);
  EXPECT_FLOAT_EQ(last_row[2].blue, 0.4f);
  EXPECT_EQ(PfWorlds().PF_DisposeWorld(host.effect_ref(), &world), PF_Err_NONE);
  // A null world is refused.
  EXPECT_EQ(host.utils().fill(host.effect_ref(), &color, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

// A colour parameter's bytes are returned as fractions: 51/255 = 0.2, 0 stays 0 and 128 gives
// 128/255.
TEST_F(PixelHostTest, ColourParameterIsGivenAsFractionsOfFullScale) {
  PF_ParamDef def{};
  def.param_type = PF_Param_COLOR;
  def.u.cd.value = Argb(255, 51, 0, 128);
  PF_PixelFloat color{};
  ASSERT_EQ(ColorParams().PF_GetFloatingPointColorFromColorDef(host.effect_ref(), &def, &color), PF_Err_NONE);
  EXPECT_FLOAT_EQ(color.alpha, 1.0f);
  EXPECT_FLOAT_EQ(color.red, 0.2f);
  EXPECT_FLOAT_EQ(color.green, 0.0f);
  EXPECT_FLOAT_EQ(color.blue, 128.0f / 255.0f);

  // Any parameter type other than colour is refused.
  def.param_type = PF_Param_FLOAT_SLIDER;
  EXPECT_EQ(ColorParams().PF_GetFloatingPointColorFromColorDef(host.effect_ref(), &def, &color),
            PF_Err_BAD_CALLBACK_PARAM);
  // With the fault set, the call fails with the injected error even though it is given a valid
  // colour parameter.
  host.faults().FailCall("PF_GetFloatingPointColorFromColorDef", PF_Err_INTERNAL_STRUCT_DAMAGED);
  def.param_type = PF_Param_COLOR;
  EXPECT_EQ(ColorParams().PF_GetFloatingPointColorFromColorDef(host.effect_ref(), &def, &color),
            PF_Err_INTERNAL_STRUCT_DAMAGED);
}

} // namespace
