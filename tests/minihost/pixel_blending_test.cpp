// Layer blend modes: their names in scene files, the per-pixel formulas, and
// the host's compositing of a layer world with opacity, a blend mode and
// motion blur.
#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include "minihost/pixels/blend_mode.h"
#include "minihost/pixels/blending.h"
#include "minihost/pixels/transform.h"
#include "pixel_test_support.h"

namespace {

using minihost::BlendMode;
using pixel_test::Argb;
using pixel_test::PixelHostTest;
using pixel_test::Same;
using pixel_test::Show;
using pixel_test::TestWorld;
using pixel_test::Translation;

TEST(BlendModeNames, EveryModeRoundTripsThroughTheNameScenesUse) {
  const std::set<std::string_view> scene_names = {"normal",  "add",     "screen", "multiply",
                                                  "overlay", "lighten", "darken", "difference"};
  std::set<std::string_view> named;
  for (const minihost::BlendModeNaming& n : minihost::kBlendModeNames) {
    const std::string_view name = minihost::BlendModeName(n.mode);
    EXPECT_EQ(name, n.name);
    EXPECT_EQ(minihost::BlendModeFromName(name), n.mode) << name;
    named.insert(name);
  }
  EXPECT_EQ(named, scene_names);
}

TEST(BlendModeNames, UnknownNamesAndValuesNameNothing) {
  using namespace std::string_view_literals;
  for (const std::string_view name :
       {""sv, "Normal"sv, "MULTIPLY"sv, " add"sv, "screen "sv, "dissolve"sv, "normal\0x"sv}) {
    EXPECT_EQ(minihost::BlendModeFromName(name), std::nullopt) << "\"" << name << "\"";
  }
  EXPECT_EQ(minihost::BlendModeName(BlendMode(99)), "");
}

// The table's colours are simple fractions of 255: the layer's straight
// colour cs = (204, 51, 102) = (0.8, 0.2, 0.4), the destination's
// cb = (51, 153, 102) = (0.2, 0.6, 0.4); partly transparent means alpha 153
// (0.6) for the layer and 102 (0.4) for the destination. From
//   ao = as + ab (1 - as),  co = (as (1 - ab) cs + ab (1 - as) cb + as ab B(cb, cs)) / ao
// (add: co = min((as cs + ab cb) / ao, 1)) the six columns read:
//   opaque over opaque           co = B, e.g. multiply red 0.8 x 0.2 = 0.16 -> 40.8
//   over transparent             the layer as it is, whatever colour lies beneath
//   opaque over 0.4              co = 0.6 cs + 0.4 B, e.g. screen green
//                                0.6 x 0.2 + 0.4 (0.2 + 0.6 - 0.12) = 0.392 -> 99.96
//   0.6 over opaque              co = 0.4 cb + 0.6 B, e.g. difference blue 0.4 x 0.4 + 0 -> 40.8
//   0.6 over 0.4                 ao = 0.76 -> 193.8, co = (0.36 cs + 0.16 cb + 0.24 B) / 0.76, e.g.
//                                darken red (0.288 + 0.032 + 0.048) / 0.76 -> 123.47
// Overlay takes 2 cs cb where cb <= 0.5 (red, blue) and 1 - 2 (1 - cs)(1 - cb)
// above (green: 1 - 2 x 0.8 x 0.4 = 0.36 -> 91.8).
const PF_Pixel8 kLayer = Argb(255, 204, 51, 102);
const PF_Pixel8 kLayerPart = Argb(153, 204, 51, 102);
const PF_Pixel8 kBeneath = Argb(255, 51, 153, 102);
const PF_Pixel8 kBeneathNone = Argb(0, 77, 77, 77);
const PF_Pixel8 kBeneathPart = Argb(102, 51, 153, 102);

struct Pairing {
  const char* what;
  PF_Pixel8 src, dst;
};
const Pairing kPairings[6] = {
    {"opaque over opaque", kLayer, kBeneath},           {"opaque over transparent", kLayer, kBeneathNone},
    {"opaque over 0.4", kLayer, kBeneathPart},          {"0.6 over opaque", kLayerPart, kBeneath},
    {"0.6 over transparent", kLayerPart, kBeneathNone}, {"0.6 over 0.4", kLayerPart, kBeneathPart},
};

struct BlendCase {
  BlendMode mode;
  PF_Pixel8 expected[6]; // one per pairing
};
const BlendCase kBlendCases[] = {
    {BlendMode::kNormal, {kLayer, kLayer, kLayer, Argb(255, 143, 92, 102), kLayerPart, Argb(194, 172, 72, 102)}},
    {BlendMode::kAdd,
     {Argb(255, 255, 204, 204), kLayer, Argb(255, 224, 112, 143), Argb(255, 173, 184, 163), kLayerPart,
      Argb(194, 188, 121, 134)}},
    {BlendMode::kScreen,
     {Argb(255, 214, 173, 163), kLayer, Argb(255, 208, 100, 126), Argb(255, 149, 165, 139), kLayerPart,
      Argb(194, 175, 111, 121)}},
    {BlendMode::kMultiply,
     {Argb(255, 41, 31, 41), kLayer, Argb(255, 139, 43, 78), Argb(255, 45, 80, 65), kLayerPart,
      Argb(194, 120, 66, 83)}},
    {BlendMode::kOverlay,
     {Argb(255, 82, 92, 82), kLayer, Argb(255, 155, 67, 94), Argb(255, 69, 116, 90), kLayerPart,
      Argb(194, 133, 85, 96)}},
    {BlendMode::kLighten,
     {Argb(255, 204, 153, 102), kLayer, Argb(255, 204, 92, 102), Argb(255, 143, 153, 102), kLayerPart,
      Argb(194, 172, 105, 102)}},
    {BlendMode::kDarken,
     {Argb(255, 51, 51, 102), kLayer, Argb(255, 143, 51, 102), Argb(255, 51, 92, 102), kLayerPart,
      Argb(194, 123, 72, 102)}},
    {BlendMode::kDifference,
     {Argb(255, 153, 102, 0), kLayer, Argb(255, 184, 71, 61), Argb(255, 112, 122, 41), kLayerPart,
      Argb(194, 156, 89, 70)}},
};

TEST(BlendFormula, EveryModeMatchesTheSeparableFormulasWorkedByHand) {
  for (const BlendCase& c : kBlendCases) {
    for (int i = 0; i < 6; ++i) {
      const Pairing& p = kPairings[i];
      const PF_Pixel8 got = minihost::CompositeBlended(c.mode, minihost::Premultiply(p.src), 1.0f, p.dst);
      EXPECT_TRUE(Same(got, c.expected[i])) << minihost::BlendModeName(c.mode) << ", " << p.what << ": got "
                                            << Show(got) << ", expected " << Show(c.expected[i]);
    }
  }
}

TEST(BlendFormula, OpacityScalesTheLayerAndZeroLeavesTheDestinationExactly) {
  const PF_Pixel8 beneath = Argb(255, 30, 150, 240);
  const PF_Pixel8 layer = Argb(255, 200, 60, 100);
  struct HalfCase {
    BlendMode mode;
    PF_Pixel8 expected;
  };
  // co = 0.5 cb + 0.5 B(cb, cs) per channel, cs = (200, 60, 100), cb = (30, 150, 240):
  const HalfCase half_cases[] = {
      {BlendMode::kNormal, Argb(255, 115, 105, 170)},     // (30 + 200) / 2, (150 + 60) / 2, (240 + 100) / 2
      {BlendMode::kAdd, Argb(255, 130, 180, 255)},        // cb + cs / 2, held to 255: 30 + 100, 150 + 30
      {BlendMode::kScreen, Argb(255, 118, 162, 243)},     // cb + cs (255 - cb) / 510: 30 + 88.24 -> 118.24
      {BlendMode::kMultiply, Argb(255, 27, 93, 167)},     // cb (255 + cs) / 510: 30 x 455 / 510 = 26.76
      {BlendMode::kOverlay, Argb(255, 39, 122, 238)},     // red 15 + 30 x 200 / 255 = 38.53; green above half:
                                                          // 75 + 0.5 (255 - 2 x 195 x 105 / 255) = 122.21
      {BlendMode::kLighten, Argb(255, 115, 150, 240)},    // (cb + max) / 2
      {BlendMode::kDarken, Argb(255, 30, 105, 170)},      // (cb + min) / 2
      {BlendMode::kDifference, Argb(255, 100, 120, 190)}, // (cb + |cs - cb|) / 2: (30 + 170) / 2
  };
  for (const HalfCase& c : half_cases) {
    const PF_Pixel8 got = minihost::CompositeBlended(c.mode, minihost::Premultiply(layer), 0.5f, beneath);
    EXPECT_TRUE(Same(got, c.expected)) << minihost::BlendModeName(c.mode) << " at half opacity: got " << Show(got)
                                       << ", expected " << Show(c.expected);
  }

  const PF_Pixel8 untouched[] = {kBeneath, kBeneathNone, kBeneathPart, Argb(1, 250, 3, 128)};
  for (const minihost::BlendModeNaming& n : minihost::kBlendModeNames) {
    for (const PF_Pixel8& dst : untouched) {
      for (const PF_Pixel8& src : {kLayer, kLayerPart, Argb(0, 255, 255, 255)}) {
        const PF_Pixel8 got = minihost::CompositeBlended(n.mode, minihost::Premultiply(src), 0.0f, dst);
        EXPECT_TRUE(Same(got, dst)) << n.name << " at zero opacity changed " << Show(dst) << " to " << Show(got);
      }
      // A transparent layer at full opacity adds nothing either.
      const PF_Pixel8 got = minihost::CompositeBlended(n.mode, minihost::Premultiply(Argb(0, 9, 9, 9)), 1.0f, dst);
      EXPECT_TRUE(Same(got, dst)) << n.name << " with a transparent layer changed " << Show(dst);
    }
  }
}

TEST(BlendFormula, NormalIsExactlyCompositeInFront) {
  const float opacities[] = {0.0f, 0.25f, 128 / 255.0f, 0.9f, 1.0f};
  int compared = 0, mismatches = 0;
  std::string first;
  for (int sa = 0; sa < 256; sa += 17) {
    for (int da = 0; da < 256; da += 15) {
      for (int c = 0; c < 256; c += 5) {
        const PF_Pixel8 src = Argb(sa, c, 255 - c, (c * 7) % 256);
        const PF_Pixel8 dst = Argb(da, (c * 3) % 256, c / 2, 255 - c);
        for (const float opacity : opacities) {
          const minihost::PremulPixel p = minihost::Premultiply(src);
          const PF_Pixel8 blended = minihost::CompositeBlended(BlendMode::kNormal, p, opacity, dst);
          const PF_Pixel8 in_front = minihost::CompositeInFront(p, opacity, dst);
          ++compared;
          if (Same(blended, in_front)) continue;
          if (mismatches++ == 0) first = Show(src) + " over " + Show(dst) + " at " + std::to_string(opacity);
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "first: " << first;
  EXPECT_GT(compared, 20000);
}

class CompositeLayerTest : public PixelHostTest {
 protected:
  // Every pixel of `world` is `inside` within `r` and `outside` elsewhere;
  // the first pixel that is not, described, or empty.
  static std::string FirstOff(TestWorld& world, const PF_Rect& r, const PF_Pixel8& inside, const PF_Pixel8& outside) {
    for (A_long y = 0; y < world.world().height; ++y) {
      for (A_long x = 0; x < world.world().width; ++x) {
        const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        const PF_Pixel8& want = in ? inside : outside;
        if (!Same(world.at(x, y), want)) {
          return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + Show(world.at(x, y)) + ", expected " +
                 Show(want);
        }
      }
    }
    return "";
  }
};

TEST_F(CompositeLayerTest, ALayerPlacedByATranslationBlendsWhereItLands) {
  // Moved by whole pixels, each destination pixel samples one layer pixel
  // exactly, so the layer's pixels blend as the table's opaque-over-opaque
  // column says; opacity above 1 is held to 1.
  for (const BlendCase& c : kBlendCases) {
    for (const float opacity : {1.0f, 1.5f}) {
      TestWorld layer(Worlds(), 2, 2), comp(Worlds(), 6, 4);
      layer.FillWith(kLayer);
      comp.FillWith(kBeneath);
      const PF_FloatMatrix placement = Translation(2, 1);
      ASSERT_EQ(minihost::CompositeLayer(host, layer.world(), {&placement, 1}, opacity, c.mode, comp.world()),
                PF_Err_NONE);
      EXPECT_EQ(FirstOff(comp, PF_Rect{2, 1, 4, 3}, c.expected[0], kBeneath), "")
          << minihost::BlendModeName(c.mode) << " at opacity " << opacity;
    }
  }
}

TEST_F(CompositeLayerTest, ALayerMovedByWholePixelsBlendsEachOfItsPixelsWhereItLands) {
  // Every pixel of the layer different (alpha 0 among them), moved by whole
  // pixels, partly beyond every edge of the composition: each composition
  // pixel the layer lands on takes exactly the one layer pixel under it,
  // blended by the per-pixel formula; the others stay as they were.
  TestWorld layer(Worlds(), 9, 5);
  for (A_long y = 0; y < 5; ++y) {
    for (A_long x = 0; x < 9; ++x) layer.at(x, y) = Argb((x * 61 + y * 37) % 256, 25 * x, 250 - 40 * y, 7 * x * y);
  }
  struct Shift {
    int dx, dy;
  };
  for (const minihost::BlendModeNaming& naming : minihost::kBlendModeNames) {
    for (const Shift s : {Shift{0, 0}, Shift{3, 2}, Shift{-4, -2}, Shift{6, 4}}) {
      SCOPED_TRACE(std::string(naming.name) + " moved by " + std::to_string(s.dx) + "," + std::to_string(s.dy));
      TestWorld comp(Worlds(), 11, 6);
      for (A_long y = 0; y < 6; ++y) {
        for (A_long x = 0; x < 11; ++x) comp.at(x, y) = Argb(y * 51, 200 - 15 * x, 30 * y, 90);
      }
      TestWorld before(Worlds(), 11, 6);
      for (A_long y = 0; y < 6; ++y) {
        for (A_long x = 0; x < 11; ++x) before.at(x, y) = comp.at(x, y);
      }
      const PF_FloatMatrix placement = Translation(s.dx, s.dy);
      ASSERT_EQ(minihost::CompositeLayer(host, layer.world(), {&placement, 1}, 0.6f, naming.mode, comp.world()),
                PF_Err_NONE);
      for (A_long y = 0; y < 6; ++y) {
        for (A_long x = 0; x < 11; ++x) {
          const A_long lx = x - s.dx, ly = y - s.dy;
          const bool on_layer = lx >= 0 && lx < 9 && ly >= 0 && ly < 5;
          const PF_Pixel8 want = on_layer
                                     ? minihost::CompositeBlended(naming.mode, minihost::Premultiply(layer.at(lx, ly)),
                                                                  0.6f, before.at(x, y))
                                     : before.at(x, y);
          ASSERT_TRUE(Same(comp.at(x, y), want))
              << "at " << x << "," << y << ": " << Show(comp.at(x, y)) << ", expected " << Show(want);
        }
      }
    }
  }
}

TEST_F(CompositeLayerTest, SeveralMatricesDrawAStreakOfTheLayerAveragedAlongItsPath) {
  // A one-pixel layer moved from (1, 1) to (4, 1): a path of 3 pixels takes
  // 4 sub-samples, at x = 1, 2, 3, 4, so each of those pixels holds the layer
  // at a quarter of its alpha. Multiplied onto an opaque destination that is
  // co = 0.75 cb + 0.25 cs cb: red 51 (0.75 + 0.25 x 0.8) = 48.45,
  // green 153 (0.75 + 0.05) = 122.4, blue 102 (0.75 + 0.1) = 86.7.
  TestWorld layer(Worlds(), 1, 1), comp(Worlds(), 7, 3);
  layer.FillWith(kLayer);
  comp.FillWith(kBeneath);
  const PF_FloatMatrix shutter[] = {Translation(1, 1), Translation(4, 1)};
  ASSERT_EQ(minihost::CompositeLayer(host, layer.world(), shutter, 1.0f, BlendMode::kMultiply, comp.world()),
            PF_Err_NONE);
  EXPECT_EQ(FirstOff(comp, PF_Rect{1, 1, 5, 2}, Argb(255, 48, 122, 87), kBeneath), "");
}

TEST_F(CompositeLayerTest, NormalGivesWhatTransformWorldGivesInFront) {
  TestWorld layer(Worlds(), 12, 7);
  for (A_long y = 0; y < 7; ++y) {
    for (A_long x = 0; x < 12; ++x) layer.at(x, y) = Argb(40 + 18 * x, 200 - 9 * y, 20 * y, 90 + x);
  }
  const double turn = 20 * M_PI / 180;
  const PF_FloatMatrix turned{
      {{std::cos(turn), std::sin(turn), 0}, {-std::sin(turn), std::cos(turn), 0}, {9.3, 4.6, 1}}};
  PF_FloatMatrix moved = turned;
  moved.mat[2][0] += 5.5;
  moved.mat[2][1] += 2.25;
  const PF_FloatMatrix shutter[] = {turned, moved};
  TestWorld by_layer(Worlds(), 32, 24), by_transform(Worlds(), 32, 24);
  for (TestWorld* w : {&by_layer, &by_transform}) w->FillWith(Argb(200, 10, 10, 200));

  ASSERT_EQ(minihost::CompositeLayer(host, layer.world(), shutter, 1.0f, BlendMode::kNormal, by_layer.world()),
            PF_Err_NONE);
  const PF_CompositeMode in_front{PF_Xfer_IN_FRONT, 0, 255, false, 0};
  ASSERT_EQ(
      Transform().transform_world(host.effect_ref(), PF_Quality_HI, PF_MF_Alpha_STRAIGHT, PF_Field_FRAME,
                                  &layer.world(), &in_front, nullptr, shutter, 2, true, nullptr, &by_transform.world()),
      PF_Err_NONE);
  int different = 0, changed = 0;
  for (A_long y = 0; y < 24; ++y) {
    for (A_long x = 0; x < 32; ++x) {
      different += !Same(by_layer.at(x, y), by_transform.at(x, y));
      changed += !Same(by_layer.at(x, y), Argb(200, 10, 10, 200));
    }
  }
  EXPECT_EQ(different, 0);
  EXPECT_GT(changed, 100);
}

TEST_F(CompositeLayerTest, ZeroOpacityAndRefusedCallsLeaveTheCompositionAlone) {
  TestWorld layer(Worlds(), 3, 3), comp(Worlds(), 5, 5);
  layer.FillWith(kLayer);
  comp.FillWith(kBeneathPart);
  const PF_FloatMatrix placement = Translation(1, 1);
  const std::span<const PF_FloatMatrix> one(&placement, 1);
  EXPECT_EQ(minihost::CompositeLayer(host, layer.world(), one, 0.0f, BlendMode::kAdd, comp.world()), PF_Err_NONE);
  EXPECT_EQ(minihost::CompositeLayer(host, layer.world(), one, -0.5f, BlendMode::kScreen, comp.world()), PF_Err_NONE);
  EXPECT_EQ(minihost::CompositeLayer(host, layer.world(), {}, 1.0f, BlendMode::kNormal, comp.world()),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(minihost::CompositeLayer(host, layer.world(), one, NAN, BlendMode::kNormal, comp.world()),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(minihost::CompositeLayer(host, layer.world(), one, 1.0f, BlendMode(99), comp.world()),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(FirstOff(comp, PF_Rect{}, kBeneathPart, kBeneathPart), "");
}

} // namespace
