// Fill-colour detection: the alpha-weighted mean of every fourth column and
// row of a frame (8-bit, 16-bit with white at 32768, float), and the host
// round trip that renders the layer upstream of the effect and writes the mean
// into FILL_COLOR.
#include "params/sample_fill_color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "params/param_ids.h"
#include "support/host_fixture.h"
#include "ui_fault_sweep.h"
#include "user_fill_color.h"

namespace {

using namespace ravelline;
using ravelline_test::kUserBlue;
using ravelline_test::Param;

// Single-precision accuracy for means of a few dozen samples.
constexpr double kSingle = 8.0 * std::numeric_limits<float>::epsilon();

// ---- frames the tests build

template <typename Pixel>
struct Depth;
// Each Depth specialisation gives a pixel type the world type that SampleFrameColor is told, and
// the channel value that stands for 1.0, which MakePixel multiplies by and UnitOf divides by.
template <>
struct Depth<PF_Pixel> {
  static constexpr AEGP_WorldType type = AEGP_WorldType_8;
  static constexpr double white = 255.0;
};
template <>
struct Depth<PF_Pixel16> {
  static constexpr AEGP_WorldType type = AEGP_WorldType_16;
  // White is 32768, not 65535, so a unit value of 0.5 becomes 16384 and 1.0 becomes 32768.
  static constexpr double white = 32768.0;
};
template <>
struct Depth<PF_PixelFloat> {
  static constexpr AEGP_WorldType type = AEGP_WorldType_32;
  static constexpr double white = 1.0;
};

// Channels on 0..1: alpha, red, green, blue.
using Unit = std::array<double, 4>;

// Converts unit channels to a pixel, filling the members in the pixel's order with alpha first,
// which matches the order of Unit.
template <typename Pixel>
Pixel MakePixel(const Unit& u) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    return {float(u[0]), float(u[1]), float(u[2]), float(u[3])};
  } else {
    using Channel = decltype(Pixel{}.alpha);
    // Integer channels are rounded to the nearest step rather than cut off: 0.5 at 8 bits is
    // lround(127.5) = 128.
    auto c = [](double v) { return Channel(std::lround(v * Depth<Pixel>::white)); };
    return {c(u[0]), c(u[1]), c(u[2]), c(u[3])};
  }
}

// Tests build their expectations from what a pixel holds after rounding (128 / 255 = 0.50196, not
// 0.5), so rounding in MakePixel is never counted as a sampling error.
template <typename Pixel>
Unit UnitOf(const Pixel& p) {
  const double w = Depth<Pixel>::white;
  return {p.alpha / w, p.red / w, p.green / w, p.blue / w};
}

// A frame that owns its pixels. Every row is padded with opaque pixels of a
// colour no test uses, as hosts pad rows, so rowbytes exceeds the pixels' width.
template <typename Pixel>
class TestFrame {
 public:
  static constexpr size_t kPadding = 3; // pixels after every row

  // The vector holds stride × max(height, 1) pixels, so a frame of height 0 still has storage
  // behind data. Pixels are first set to the padding colour, then the width × height part is
  // overwritten with fill. Example: width 13 gives a stride of 16, and for 4-byte PF_Pixel a
  // rowbytes of 64.
  TestFrame(A_long width, A_long height, const Unit& fill)
      : stride_(size_t(width) + kPadding),
        pixels_(stride_ * size_t(std::max<A_long>(height, 1)), MakePixel<Pixel>({1.0, 0.1, 0.9, 0.3})) {
    for (A_long y = 0; y < height; ++y) {
      for (A_long x = 0; x < width; ++x) at(x, y) = MakePixel<Pixel>(fill);
    }
    // The world borrows the vector's buffer, so it is valid only while this frame is alive and its
    // vector is not resized.
    world.data = reinterpret_cast<PF_PixelPtr>(pixels_.data());
    world.rowbytes = A_long(stride_ * sizeof(Pixel));
    world.width = width;
    world.height = height;
  }

  // Rows are stride pixels apart, so for x below width this never reaches a padding pixel; there
  // is no bounds check.
  Pixel& at(A_long x, A_long y) { return pixels_[size_t(y) * stride_ + size_t(x)]; }
  FillColorSample Sample() const { return SampleFrameColor(world, Depth<Pixel>::type); }

  // Public so tests can copy it and alter one field, as the null-data and zero-size cases do.
  PF_EffectWorld world{};

 private:
  size_t stride_;
  std::vector<Pixel> pixels_;
};

// The alpha-weighted mean of the given pixels, and their alpha sum.
struct Mean {
  double red = 0, green = 0, blue = 0, alpha = 0;
};
// Sums each colour channel multiplied by its alpha, then divides by the alpha sum. Alpha is left
// as the sum, not averaged. Example: opaque red and blue at alpha 1/3 give red 1 / (4/3) = 0.75,
// blue 0.25 and alpha 4/3. With no alpha, every field stays 0.
Mean WeightedMean(const std::vector<Unit>& pixels) {
  Mean m;
  for (const Unit& p : pixels) {
    m.red += p[1] * p[0];
    m.green += p[2] * p[0];
    m.blue += p[3] * p[0];
    m.alpha += p[0];
  }
  // Skipping the division keeps an all-transparent set at zero instead of dividing by zero.
  if (m.alpha > 0) {
    m.red /= m.alpha;
    m.green /= m.alpha;
    m.blue /= m.alpha;
  }
  return m;
}

// Alpha is a sum that grows with the sample count, so its tolerance is scaled by it: 12 samples
// allow 12 × kSingle.
void ExpectSample(const FillColorSample& s, const Mean& m, double tolerance) {
  EXPECT_NEAR(s.red, m.red, tolerance);
  EXPECT_NEAR(s.green, m.green, tolerance);
  EXPECT_NEAR(s.blue, m.blue, tolerance);
  EXPECT_NEAR(s.alpha, m.alpha, tolerance * std::max(1.0, m.alpha));
}

// A pixel is read only if both coordinates are multiples of 4.
bool OnGrid(A_long x, A_long y) { return x % 4 == 0 && y % 4 == 0; }

// ---- every depth

template <typename Pixel>
class SampleFrameColorTest : public ::testing::Test {};
using PixelTypes = ::testing::Types<PF_Pixel, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(SampleFrameColorTest, PixelTypes);

// Every colour is checked at every depth. The expected colour is read back from the stored pixel,
// so 16-bit and float rounding of values such as 1/255 does not fail the test.
TYPED_TEST(SampleFrameColorTest, UniformOpaqueColourGivesThatColour) {
  // clang-format off
  const std::array<int, 3> kColours[] = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {10, 200, 30}, {1, 2, 3}, {128, 64, 32},
  };
  // clang-format on
  for (const auto& c : kColours) {
    SCOPED_TRACE(std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]));
    const Unit colour{1.0, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
    TestFrame<TypeParam> frame(13, 9, colour); // 4 x 3 samples
    const FillColorSample s = frame.Sample();
    EXPECT_TRUE(s.seen());
    // Every pixel holds the same value, so pixel (0, 0) stands for all 12 samples.
    const Unit stored = UnitOf(frame.at(0, 0));
    ExpectSample(s, Mean{stored[1], stored[2], stored[3], 12.0}, kSingle);
  }
}

// On-grid pixels carry colours and weights that depend on their place; every
// pixel off the grid is opaque white, so reading one moves the mean.
TYPED_TEST(SampleFrameColorTest, OnlyEveryFourthColumnAndRowCounts) {
  struct Size {
    A_long width, height;
  };
  // clang-format off
  const Size kSizes[] = {
    {1, 1}, {1, 9}, {2, 6}, {3, 3}, {4, 13}, // 1 to 4 wide: column 0 only
    {9, 1}, {6, 2}, {13, 3}, {7, 4},         // 1 to 4 high: row 0 only
    {5, 5}, {8, 8}, {17, 10}, {12, 21},
  };
  // clang-format on
  for (const Size& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    // The frame starts opaque white. Each grid pixel below has blue 0, so reading any off-grid
    // pixel raises the blue mean.
    TestFrame<TypeParam> frame(size.width, size.height, Unit{1, 1, 1, 1});
    std::vector<Unit> grid;
    for (A_long y = 0; y < size.height; ++y) {
      for (A_long x = 0; x < size.width; ++x) {
        if (!OnGrid(x, y)) continue;
        // Weights cycle through 0.25, 0.5, 0.75 and 1.0 along the diagonals, and red and green
        // encode x and y. Example: (4, 0) gets weight 0.25 + 0.25 × 1 = 0.5 and red 4/64, while
        // (0, 0) gets 0.25.
        const Unit u{0.25 + 0.25 * ((x + y) / 4 % 4), x / 64.0, y / 64.0, 0.0};
        frame.at(x, y) = MakePixel<TypeParam>(u);
        // The expected values come from the stored pixel, after rounding.
        grid.push_back(UnitOf(frame.at(x, y)));
      }
    }
    // A mismatch here means a pixel was skipped, an extra one was read, or a sample was weighted
    // wrongly.
    ExpectSample(frame.Sample(), WeightedMean(grid), kSingle);
  }
}

TYPED_TEST(SampleFrameColorTest, TransparentFrameSeesNothing) {
  // The colour channels are not zero, so a nonzero result would show that transparent pixels had
  // leaked colour into the sums.
  TestFrame<TypeParam> frame(21, 11, Unit{0.0, 0.8, 0.4, 0.2});
  const FillColorSample s = frame.Sample();
  EXPECT_FALSE(s.seen());
  EXPECT_EQ(s.red, 0.0f);
  EXPECT_EQ(s.green, 0.0f);
  EXPECT_EQ(s.blue, 0.0f);
  EXPECT_EQ(s.alpha, 0.0f);
}

// Glyphs that fall entirely between the grid lines are not seen.
TYPED_TEST(SampleFrameColorTest, PixelsBetweenGridLinesAreNotSeen) {
  // The frame is opaque everywhere except the grid points, which the loops below clear to alpha 0
  // while stepping by 4 on both axes.
  TestFrame<TypeParam> frame(21, 11, Unit{1.0, 0.8, 0.4, 0.2});
  for (A_long y = 0; y < 11; y += 4) {
    for (A_long x = 0; x < 21; x += 4) frame.at(x, y) = MakePixel<TypeParam>({0.0, 1.0, 1.0, 1.0});
  }
  EXPECT_FALSE(frame.Sample().seen());
}

// Two samples, at columns 0 and 4 of a 5 x 1 frame, with the pixels between
// them opaque: each colour counts by its alpha.
TYPED_TEST(SampleFrameColorTest, HalfTransparentPixelsCountByTheirAlpha) {
  struct Case {
    const char* name;
    Unit first, second;
  };
  // clang-format off
  const Case kCases[] = {
    {"opaque red, blue at a third", {1.0, 1.0, 0.0, 0.0},       {1.0 / 3, 0.0, 0.0, 1.0}},
    {"half white, clear black",     {0.5, 1.0, 1.0, 1.0},       {0.0, 0.0, 0.0, 0.0}},
    {"equal faint red and green",   {0.2, 1.0, 0.0, 0.0},       {0.2, 0.0, 1.0, 0.0}},
    {"barely visible red, black",   {1.0 / 255, 1.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}},
    {"quarter and three quarters",  {0.25, 0.2, 0.4, 0.6},      {0.75, 0.6, 0.4, 0.2}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // In a 5 × 1 frame only columns 0 and 4 are on the grid; columns 1 to 3 stay opaque white.
    TestFrame<TypeParam> frame(5, 1, Unit{1, 1, 1, 1});
    frame.at(0, 0) = MakePixel<TypeParam>(c.first);
    frame.at(4, 0) = MakePixel<TypeParam>(c.second);
    // The expectation is built from the stored values, so a near-zero alpha such as 1/255 is
    // compared after its rounding at each depth.
    ExpectSample(frame.Sample(), WeightedMean({UnitOf(frame.at(0, 0)), UnitOf(frame.at(4, 0))}), kSingle);
  }
}

// ---- depth-specific

TEST(SampleFrameColorDepthTest, SixteenBitWhiteIs32768) {
  // Half-covered full red next to opaque black: red 1/3, alpha 1.5.
  TestFrame<PF_Pixel16> frame(5, 1, Unit{1, 1, 1, 1});
  // Alpha 16384 of 32768 is 0.5 and red 32768 is 1.0, so red = 0.5 / (0.5 + 1.0) = 1/3.
  frame.at(0, 0) = PF_Pixel16{16384, 32768, 0, 0};
  frame.at(4, 0) = PF_Pixel16{32768, 0, 0, 0};
  ExpectSample(frame.Sample(), Mean{1.0 / 3, 0.0, 0.0, 1.5}, kSingle);
}

TEST(SampleFrameColorDepthTest, EightBitSumsFollowTheHostsFormula) {
  // a = 3 of 255 on red 200: each term is r x a / 65025, the alpha a / 255.
  TestFrame<PF_Pixel> frame(5, 5, Unit{1, 1, 1, 1});
  // The four grid points of a 5 × 5 frame are (0,0), (4,0), (0,4) and (4,4); every other pixel is
  // opaque white.
  frame.at(0, 0) = PF_Pixel{3, 200, 0, 0};
  // Green 255 at alpha 0 adds nothing, which is why the green mean below is 0.
  frame.at(4, 0) = PF_Pixel{0, 0, 255, 0};
  frame.at(0, 4) = PF_Pixel{255, 0, 0, 100};
  frame.at(4, 4) = PF_Pixel{51, 0, 0, 0};
  // 309 / 255 ≈ 1.2118.
  const double alpha = (3 + 0 + 255 + 51) / 255.0;
  const FillColorSample s = frame.Sample();
  // 600 / 65025 ≈ 0.009227, divided by 1.2118 gives about 0.00761.
  EXPECT_NEAR(s.red, 200.0 * 3 / 65025 / alpha, kSingle);
  EXPECT_NEAR(s.green, 0.0, kSingle);
  // 25500 / 65025 ≈ 0.39216, divided by 1.2118 gives about 0.3236.
  EXPECT_NEAR(s.blue, 100.0 * 255 / 65025 / alpha, kSingle);
  EXPECT_NEAR(s.alpha, alpha, kSingle);
}

// Each case alters exactly one input of the same readable frame, and the last check shows the
// frame itself is read, so each rejection comes from the altered input.
TEST(SampleFrameColorDepthTest, NothingIsReadWithoutPixelsOrAKnownType) {
  TestFrame<PF_Pixel> frame(9, 9, Unit{1.0, 1.0, 0.5, 0.0});
  // Each copy shares the frame's pixel buffer and differs from it in one field.
  PF_EffectWorld no_data = frame.world;
  no_data.data = nullptr;
  PF_EffectWorld no_width = frame.world;
  no_width.width = 0;
  PF_EffectWorld no_height = frame.world;
  no_height.height = 0;
  struct Case {
    const char* name;
    const PF_EffectWorld* world;
    AEGP_WorldType type;
  };
  const Case kCases[] = {
      {"type none", &frame.world, AEGP_WorldType_NONE}, {"unknown type", &frame.world, AEGP_WorldType(7)},
      {"null data", &no_data, AEGP_WorldType_8},        {"zero width", &no_width, AEGP_WorldType_8},
      {"zero height", &no_height, AEGP_WorldType_8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const FillColorSample s = SampleFrameColor(*c.world, c.type);
    EXPECT_FALSE(s.seen());
    EXPECT_EQ(s.red + s.green + s.blue, 0.0f);
  }
  EXPECT_TRUE(SampleFrameColor(frame.world, AEGP_WorldType_8).seen()); // the same frame, read
}

// ---- through the host

// SampleFillColor as the UI handlers call it, with an effect handle the test
// takes and gives back outside the call log. A missing suite's thrown code is
// the result.
PF_Err SampleThroughHost(minihost::Host& host) {
  // Logging is switched off while the effect handle is taken and given back, and then restored to
  // its previous state, so the log holds only SampleFillColor's calls.
  minihost::HostScope scope(host);
  const bool logging = host.call_log().enabled();
  host.call_log().Enable(false);
  auto& effects = host.SuiteTable<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
  auto& disposer = host.SuiteTable<AEGP_EffectSuite3>(kAEGPEffectSuite, 3);
  AEGP_EffectRefH effect = nullptr;
  EXPECT_EQ(effects.AEGP_GetNewEffectForEffect(0, host.effect_ref(), &effect), A_Err_NONE);
  host.call_log().Enable(logging);
  PF_Err err = PF_Err_NONE;
  try {
    HostSuiteCache suites(host.basic_suite());
    // The suite cache is built inside the try, so a code thrown while acquiring a suite is caught
    // and returned.
    err = SampleFillColor(suites, effect);
  } catch (int code) {
    err = code;
  }
  host.call_log().Enable(false);
  // The handle is given back whatever SampleFillColor returned.
  EXPECT_EQ(disposer.AEGP_DisposeEffect(effect), A_Err_NONE);
  host.call_log().Enable(logging);
  return err;
}

// The solid is 64 × 48, so the frame has 16 × 12 grid samples, all in one colour.
void ShowSolid(minihost::Host& host, std::array<uint8_t, 3> colour) {
  host.project().layer().type = minihost::LayerType::kSolid;
  host.project().layer().solid_width = 64;
  host.project().layer().solid_height = 48;
  host.project().layer().solid_color = colour;
}

// A text layer of blanks: its frame is fully transparent.
void ShowNothing(minihost::Host& host) { host.project().layer().text = "   "; }

// FILL_COLOR starts as kUserBlue so that any write shows. The log is enabled after the base
// set-up, so set-up calls are not in it.
class SampleFillColorTest : public ravelline_test::EffectHostTest {
 protected:
  void SetUp() override {
    EffectHostTest::SetUp();
    Param(host, FILL_COLOR).value.Set(kUserBlue);
    host.call_log().Enable(true);
  }
  const std::vector<double>& FillColor() { return Param(host, FILL_COLOR).value.constant; }
};

TEST_F(SampleFillColorTest, WritesTheMeanColourWithZeroAlphaAndReleasesInOrder) {
  // The written value is {0, 10, 200, 30}: alpha 0 comes first, and the colours are on the 8-bit
  // scale.
  ShowSolid(host, {10, 200, 30});
  EXPECT_EQ(SampleThroughHost(host), PF_Err_NONE);
  EXPECT_EQ(FillColor(), (std::vector<double>{0, 10, 200, 30}));
  // The releases come in reverse order of acquisition: the stream, then the frame, then the render
  // options last.
  const std::vector<std::string> expected = {"AEGP_NewFromUpstreamOfEffect",
                                             "AEGP_RenderAndCheckoutLayerFrame",
                                             "AEGP_GetReceiptWorld",
                                             "AEGP_FillOutPFEffectWorld",
                                             "AEGP_GetType",
                                             "AEGP_GetNewEffectStreamByIndex",
                                             "AEGP_SetStreamValue",
                                             "AEGP_DisposeStream",
                                             "AEGP_CheckinFrame",
                                             "AEGP_Dispose"};
  EXPECT_EQ(host.call_log().EntriesWithoutSuites(), expected);
}

TEST_F(SampleFillColorTest, TransparentFrameLeavesTheColourAsItWas) {
  // With nothing seen, the stream calls are skipped but the frame and the options are still given
  // back.
  ShowNothing(host);
  EXPECT_EQ(SampleThroughHost(host), PF_Err_NONE);
  EXPECT_EQ(FillColor(), kUserBlue);
  const std::vector<std::string> expected = {"AEGP_NewFromUpstreamOfEffect",
                                             "AEGP_RenderAndCheckoutLayerFrame",
                                             "AEGP_GetReceiptWorld",
                                             "AEGP_FillOutPFEffectWorld",
                                             "AEGP_GetType",
                                             "AEGP_CheckinFrame",
                                             "AEGP_Dispose"};
  EXPECT_EQ(host.call_log().EntriesWithoutSuites(), expected);
}

TEST_F(SampleFillColorTest, NoWorldLeavesTheColourAsItWas) {
  ShowSolid(host, {10, 200, 30});
  // A null receipt world skips the world and type calls, yet still checks the frame in and returns
  // no error.
  host.faults().NullHandle("AEGP_GetReceiptWorld");
  EXPECT_EQ(SampleThroughHost(host), PF_Err_NONE);
  EXPECT_EQ(FillColor(), kUserBlue);
  const std::vector<std::string> expected = {"AEGP_NewFromUpstreamOfEffect", "AEGP_RenderAndCheckoutLayerFrame",
                                             "AEGP_GetReceiptWorld", "AEGP_CheckinFrame", "AEGP_Dispose"};
  EXPECT_EQ(host.call_log().EntriesWithoutSuites(), expected);
}

// The scenario's one milestone is that the first AEGP_SetStreamValue writes FILL_COLOR's value.
ravelline_test::UiScenario DirectSampling() {
  return {
      [](minihost::Host& host) {
        ShowSolid(host, {10, 200, 30});
        Param(host, FILL_COLOR).value.Set(kUserBlue);
      },
      &SampleThroughHost,
      {{"AEGP_SetStreamValue", 1, FILL_COLOR, ravelline_test::Field::kValue}},
  };
}

TEST(SampleFillColorFaultTest, EveryHostCallFailingInTurn) {
  ravelline_test::ExpectEveryCallFailureHandled(DirectSampling());
}

TEST(SampleFillColorFaultTest, EverySuiteMissingInTurn) {
  // Exactly these five suites must be acquired by the clean run, and each is then made unavailable
  // in turn.
  ravelline_test::ExpectEveryMissingSuiteHandled(DirectSampling(), {{kAEGPLayerRenderOptionsSuite, 1},
                                                                    {kAEGPRenderSuite, 8},
                                                                    {kAEGPRenderSuite, 3},
                                                                    {kAEGPWorldSuite, 3},
                                                                    {kAEGPStreamSuite, 9}});
}

TEST(SampleFillColorFaultTest, EveryNullHandleInTurn) {
  ravelline_test::ExpectEveryNullHandleHandled(DirectSampling());
}

} // namespace
