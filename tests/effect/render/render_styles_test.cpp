// What a render does to the look of every unit: its opacity, the size of
// its world (margin for stroke and blur), and the guides, which paint the
// units in fixed colours and override opacity, blur, hue and stroke.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "effect/render/render_test_support.h"
#include "minihost/render/layer_render.h"
#include "render/pixel_ops_fill.h"

namespace ravelline {
namespace {

using ravelline_test::Channel;
using ravelline_test::DirectFill;
using ravelline_test::Plane;
using ravelline_test::PlaneOf;
using ravelline_test::RegionAround;

using Rgb = std::array<int, 3>;

using RenderStylesTest = ravelline_test::RenderAtTimeBaseTest;

// 50 percent opacity composites at 127 of 255, as 127.5 truncated. Where the full render reaches
// 255, the half render must reach exactly 127.
TEST_P(RenderStylesTest, HalfOpacityCompositesEveryUnitAt127) {
  const std::vector<TextUnit> units = UnitsAt();
  const minihost::FrameResult full = Render();
  Set(OPACITY, {50});
  const minihost::FrameResult half = Render();
  ASSERT_EQ(full.err, PF_Err_NONE);
  ASSERT_EQ(half.err, PF_Err_NONE);
  const Plane a_full = ravelline_test::AlphaOf(full);
  const Plane a_half = ravelline_test::AlphaOf(half);
  for (size_t i = 0; i < units.size(); ++i) {
    // No offset is needed: nothing moves, so every unit lies at its own bounds.
    const ravelline_test::Region r = RegionAround(units[i].bounds, 0, 0, a_full);
    int max_half = 0;
    for (A_long y = r.top; y < r.bottom; ++y) {
      for (A_long x = r.left; x < r.right; ++x) {
        // Composited in front of a transparent frame at opacity 127 of 255.
        ASSERT_NEAR(a_half.At(x, y), a_full.At(x, y) * 127.0 / 255.0, 1.0) << "unit " << i << " at " << x << ", " << y;
        max_half = std::max(max_half, a_half.At(x, y));
      }
    }
    EXPECT_EQ(ravelline_test::Measure(a_full, r).max, 255) << "unit " << i;
    EXPECT_EQ(max_half, 127) << "unit " << i;
  }
}

// Opacity falls from 100 at 0 s to 0 at 1 s. Unit i shows the frame 3 i frames earlier, so units
// with higher indices must come out more opaque.
TEST_P(RenderStylesTest, AnimatedOpacityIsTakenAtEveryUnitsOwnTime) {
  Keyframe(OPACITY, {{0.0, {100}}, {1.0, {0}}});
  Set(DELAY_FRAMES, {3});
  const std::vector<TextUnit> units = UnitsAt();
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE);
  const Plane alpha = ravelline_test::AlphaOf(frame);
  const auto& opacity = host.project().effect().params.at(OPACITY).value;
  int previous = -1;
  for (size_t i = 0; i < units.size(); ++i) {
    // Unit i shows the frame 3 i frames before the rendered one.
    const double seconds = SecondsOfFrame(kFrame - 3.0 * double(i));
    // The expected alpha is opacity percent * 255 / 100, truncated. The measured maximum may
    // differ by one.
    const int expected = int(opacity.At(seconds).at(0) * 255.0 / 100.0);
    const int got = ravelline_test::Measure(alpha, RegionAround(units[i].bounds, 0, 0, alpha)).max;
    EXPECT_NEAR(got, expected, 1) << "unit " << i;
    EXPECT_GT(got, previous) << "earlier units are more opaque";
    previous = got;
  }
}

// The reference colour comes from rendering the layer's input alone at the frame's composition
// time. A row-major walk keeps the colour of the last drawn pixel, and every covered output pixel
// must carry that colour in each of four renders.
TEST_P(RenderStylesTest, AutoDetectedFillIsTheLastInputPixelsColourInEveryRender) {
  // Straight colour with partial alpha at the glyph edges: nearly every edge
  // pixel stands for another colour.
  host.project().layer().fill_color = {200, 100, 50};
  Set(AUTO_DETECT_FILL, {1});
  const double seconds = minihost::Seconds(minihost::FrameTimesAt(host.project(), kFrame).comp_time);
  const minihost::LayerImage input = minihost::RenderLayerImage(host, seconds, 1.0, 1.0);
  const PF_EffectWorld in = input.world->View();
  PF_Pixel expected{};
  for (A_long y = 0; y < in.height; ++y) {
    for (A_long x = 0; x < in.width; ++x) {
      const PF_Pixel pixel = minihost::PixelRow8(in, y)[x];
      if (pixel.alpha != 0) expected = DetectedColor(pixel); // row-major: the last one stays
    }
  }
  for (int run = 0; run < 4; ++run) {
    const minihost::FrameResult frame = Render();
    ASSERT_EQ(frame.err, PF_Err_NONE);
    const PF_EffectWorld out = frame.layer_output->View();
    long covered = 0;
    for (A_long y = 0; y < out.height; ++y) {
      for (A_long x = 0; x < out.width; ++x) {
        const PF_Pixel p = minihost::PixelRow8(out, y)[x];
        if (p.alpha == 0) continue;
        ++covered;
        ASSERT_EQ((Rgb{p.red, p.green, p.blue}), (Rgb{expected.red, expected.green, expected.blue}))
            << "run " << run << " at " << x << ", " << y;
      }
    }
    // Enough covered pixels that the colour check cannot pass on a nearly empty frame.
    EXPECT_GT(covered, 1000);
  }
}

// A blurred unit softens its coverage only: every pixel it reaches, however
// faint, keeps the fill colour, as a premultiplied blur gives. (Blurring the
// straight bytes as they stand mixes in the black of the transparent pixels,
// and the unit's soft edge turns dark over a light background.)
TEST_P(RenderStylesTest, BlurredUnitsKeepTheirFillColourToTheFaintestEdge) {
  Set(AUTO_DETECT_FILL, {0});
  // A fixed fill in place of detection, so the expected colour is known: 240, 180, 60 at full
  // alpha.
  Set(FILL_COLOR, {255, 240, 180, 60});
  Set(BLUR, {6});
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE);
  const PF_EffectWorld out = frame.layer_output->View();
  long soft = 0;
  for (A_long y = 0; y < out.height; ++y) {
    for (A_long x = 0; x < out.width; ++x) {
      const PF_Pixel p = minihost::PixelRow8(out, y)[x];
      if (p.alpha == 0) continue;
      // Counts faint pixels to prove the blur really produced soft edges.
      soft += p.alpha < 128;
      const Rgb got{p.red, p.green, p.blue};
      for (int c = 0; c < 3; ++c) {
        // Each colour channel may be off by at most 2, even at the faintest alpha.
        ASSERT_NEAR(got[size_t(c)], (Rgb{240, 180, 60})[size_t(c)], 2)
            << "alpha " << int(p.alpha) << " at " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(soft, 1000) << "the blur softens the edges";
}

INSTANTIATE_TEST_SUITE_P(Bases, RenderStylesTest, ::testing::ValuesIn(ravelline_test::kTimeBases),
                         ravelline_test::TimeBaseName);

// The stroke width and blur set for a render, and the margin the table expects around each unit's
// box. For example stroke 1.5 with blur 2 expects 4.
struct MarginCase {
  double stroke_width;
  double blur;
  A_long margin; // pixels around the unit's box on every side
};

using RenderMarginTest = ravelline_test::RenderTableTest<MarginCase>;

TEST_P(RenderMarginTest, UnitWorldsAreTheBoxPlusTheMargin) {
  const std::vector<TextUnit> units = UnitsAt();
  Set(STROKE_WIDTH, {TestCase().stroke_width});
  Set(BLUR, {TestCase().blur});
  ravelline_test::WorldSizeRecorder worlds(host);
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  ASSERT_EQ(worlds.sizes().size(), units.size());
  const A_long m = TestCase().margin;
  for (size_t i = 0; i < units.size(); ++i) {
    const Bounds& b = units[i].bounds;
    // Width is the box width rounded up, plus the margin on both sides. A box 10.2 wide with
    // margin 3 gives 11 + 6 = 17.
    EXPECT_EQ(worlds.sizes()[i].first, A_long(std::ceil(b.max_x - b.min_x)) + 2 * m) << "unit " << i;
    EXPECT_EQ(worlds.sizes()[i].second, A_long(std::ceil(b.max_y - b.min_y)) + 2 * m) << "unit " << i;
  }
  // The stroke and the blur stay inside the unit's world: nothing is cut at its edge.
  const Plane alpha = ravelline_test::AlphaOf(frame);
  for (size_t i = 0; i < units.size(); ++i) {
    // If widening the region from margin + 2 to margin + 6 adds no alpha, then nothing the stroke
    // or blur drew lies outside the unit's world.
    const ravelline_test::Region inner = RegionAround(units[i].bounds, 0, 0, alpha, int(m) + 2);
    const ravelline_test::Region outer = RegionAround(units[i].bounds, 0, 0, alpha, int(m) + 6);
    EXPECT_GT(ravelline_test::Measure(alpha, inner).mass, 0);
    EXPECT_EQ(ravelline_test::Measure(alpha, outer).mass, ravelline_test::Measure(alpha, inner).mass) << "unit " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderMarginTest,
                         ::testing::Combine(::testing::Values(MarginCase{0, 0, 0}, MarginCase{1.5, 2, 4},
                                                              MarginCase{0, 2.5, 3}, MarginCase{3, 0, 3}),
                                            ::testing::ValuesIn(ravelline_test::kTimeBases)));

// ---- guides

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kYellow{255, 255, 0};

// Which guides are on, the range in percent, and the colour expected for each unit by index.
struct GuideColourCase {
  const char* name;
  bool show_guide;
  bool show_range_guide;
  double range_start;
  double range_end;
  std::vector<Rgb> colours; // of the unit with index i
};

// A pixel whose neighbours too lie wholly inside the outlines: the unit's
// world is placed at a fraction of a pixel, so its edges are resampled.
bool DeepInside(const Plane& coverage, A_long x, A_long y) {
  // Border pixels are excluded because their neighbours would fall outside the plane.
  if (x < 1 || y < 1 || x + 1 >= coverage.width || y + 1 >= coverage.height) return false;
  for (A_long dy = -1; dy <= 1; ++dy) {
    for (A_long dx = -1; dx <= 1; ++dx) {
      if (coverage.At(x + dx, y + dy) != 255) return false;
    }
  }
  return true;
}

using RenderGuideColourTest = ravelline_test::RenderTableTest<GuideColourCase>;

TEST_P(RenderGuideColourTest, UnitsArePaintedInTheirGuideColoursOverGrey) {
  const GuideColourCase& c = TestCase();
  // These spaced letters must give six units, one for each expected colour in the table.
  host.project().layer().text = "H I T E L F";
  Set(SHOW_GUIDE, {c.show_guide ? 1.0 : 0.0});
  Set(SHOW_RANGE_GUIDE, {c.show_range_guide ? 1.0 : 0.0});
  Set(RANGE_START, {c.range_start});
  Set(RANGE_END, {c.range_end});
  // A low opacity that the guide must ignore: every checked pixel must still have alpha 255.
  Set(OPACITY, {40}); // a guide shows every unit opaque
  const std::vector<TextUnit> units = UnitsAt();
  ASSERT_EQ(units.size(), c.colours.size());
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE);
  const PF_EffectWorld out = frame.layer_output->View();
  const Plane direct = DirectFill(units, out.width, out.height);
  const Plane alpha = PlaneOf(out, Channel::kAlpha);
  const Plane red = PlaneOf(out, Channel::kRed);
  const Plane green = PlaneOf(out, Channel::kGreen);
  const Plane blue = PlaneOf(out, Channel::kBlue);

  // The pixel at (0, 0) lies outside every unit, so it shows the backdrop a guide puts behind the
  // frame.
  EXPECT_EQ((std::array<int, 4>{alpha.At(0, 0), red.At(0, 0), green.At(0, 0), blue.At(0, 0)}),
            (std::array<int, 4>{255, 128, 128, 128}))
      << "the backdrop is opaque grey";
  for (size_t i = 0; i < units.size(); ++i) {
    const ravelline_test::Region r = RegionAround(units[i].bounds, 0, 0, direct, 0);
    int inside = 0;
    for (A_long y = r.top; y < r.bottom; ++y) {
      for (A_long x = r.left; x < r.right; ++x) {
        // Only pixels whose whole 3 by 3 neighbourhood is fully covered are checked, since
        // resampled edges mix the guide colour with the grey.
        if (!DeepInside(direct, x, y)) continue;
        ++inside;
        ASSERT_EQ((Rgb{red.At(x, y), green.At(x, y), blue.At(x, y)}), c.colours[i]) << "unit " << i << " at " << x;
        ASSERT_EQ(alpha.At(x, y), 255);
      }
    }
    // At least 20 checked pixels per unit, so an empty check cannot pass.
    EXPECT_GT(inside, 20) << "unit " << i;
  }
}

// The unit guide cycles red, green, blue, magenta and yellow, so the sixth unit is red again. With
// both guides on, the unit guide's colours are the ones shown.
const GuideColourCase kGuideColourCases[] = {
    {"UnitGuide", true, false, 0, 100, {kRed, kGreen, kBlue, kMagenta, kYellow, kRed}},
    // Six units, range 20-60: first 1, last 3.
    {"RangeGuide", false, true, 20, 60, {kRed, kGreen, kGreen, kRed, kRed, kRed}},
    {"BothGuides", true, true, 20, 60, {kRed, kGreen, kBlue, kMagenta, kYellow, kRed}},
};

INSTANTIATE_TEST_SUITE_P(Guides, RenderGuideColourTest,
                         ::testing::Combine(::testing::ValuesIn(kGuideColourCases),
                                            ::testing::ValuesIn(ravelline_test::kTimeBases)),
                         ravelline_test::CaseAtTimeBaseName<GuideColourCase>);

struct GuideOverrideCase {
  const char* name;
  std::vector<std::pair<ParamIndex, double>> values;
};

using GuideOverride = std::tuple<ParamIndex, GuideOverrideCase>;
using RenderGuideOverrideTest = ravelline_test::RenderTableTest<GuideOverride>;

// With a guide on, every unit is drawn at full opacity without blur, hue
// shift or stroke, whatever the parameters say: the frame is the one the
// guide gives with every style parameter at its default.
TEST_P(RenderGuideOverrideTest, AGuideIgnoresOpacityBlurHueAndStroke) {
  // The guide switch to turn on, and the style parameters to change while it is on.
  const auto& [guide, overrides] = TestCase();
  Set(guide, {1});
  // The reference frame is rendered with the guide on and every style parameter at its default.
  // The recorder is scoped so it records only this render's unit worlds.
  std::vector<std::pair<A_long, A_long>> plain_sizes;
  minihost::FrameResult plain;
  {
    ravelline_test::WorldSizeRecorder plain_worlds(host);
    plain = Render();
    plain_sizes = plain_worlds.sizes();
  }
  ASSERT_EQ(plain.err, PF_Err_NONE);

  // Only now do the opacity, blur, hue or stroke values change. The second render must not differ
  // from the reference.
  for (const auto& [index, value] : overrides.values) Set(index, {value});
  ravelline_test::WorldSizeRecorder styled_worlds(host);
  // The call log is turned on only for the styled render, so the checks below see its calls alone.
  host.call_log().Enable(true);
  const minihost::FrameResult styled = Render();
  ASSERT_EQ(styled.err, PF_Err_NONE);
  EXPECT_EQ(styled_worlds.sizes(), plain_sizes) << "no margin for stroke or blur";
  for (const std::string& call : host.call_log().Entries()) {
    EXPECT_NE(call, "AEGP_FastBlur");
    EXPECT_NE(call, "PF_NewWorld") << "no stroke world";
  }
  const Plane planes[] = {
      PlaneOf(plain.layer_output->View(), Channel::kAlpha), PlaneOf(plain.layer_output->View(), Channel::kRed),
      PlaneOf(plain.layer_output->View(), Channel::kGreen), PlaneOf(plain.layer_output->View(), Channel::kBlue)};
  const Plane styled_planes[] = {
      PlaneOf(styled.layer_output->View(), Channel::kAlpha), PlaneOf(styled.layer_output->View(), Channel::kRed),
      PlaneOf(styled.layer_output->View(), Channel::kGreen), PlaneOf(styled.layer_output->View(), Channel::kBlue)};
  // All four channels must match byte for byte.
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(styled_planes[ch].values, planes[ch].values) << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(
    Overrides, RenderGuideOverrideTest,
    ::testing::Combine(
        ::testing::Combine(
            ::testing::Values(SHOW_GUIDE, SHOW_RANGE_GUIDE),
            ::testing::Values(GuideOverrideCase{"Opacity", {{OPACITY, 30}}}, GuideOverrideCase{"Blur", {{BLUR, 20}}},
                              GuideOverrideCase{"Hue", {{HUE_ENABLE, 1}, {HUE_SHIFT, 90}}},
                              GuideOverrideCase{"Stroke", {{STROKE_WIDTH, 6}}},
                              GuideOverrideCase{"SeparateStroke", {{STROKE_WIDTH, 6}, {STROKE_SEPARATE, 1}}},
                              GuideOverrideCase{"SeparateWithoutWidth", {{STROKE_SEPARATE, 1}}})),
        ::testing::ValuesIn(ravelline_test::kTimeBases)),
    [](const ::testing::TestParamInfo<std::tuple<GuideOverride, ravelline_test::TimeBaseCase>>& info) {
      const GuideOverride& guide_override = std::get<0>(info.param);
      // Names read like UnitGuideOpacityAt followed by the time base's name.
      return std::string(std::get<0>(guide_override) == SHOW_GUIDE ? "UnitGuide" : "RangeGuide") +
             std::get<1>(guide_override).name + "At" + std::get<1>(info.param).name;
    });

} // namespace
} // namespace ravelline
