// Renders at the edges of time and scale: tracking, delays far beyond the
// 32-bit time range, and a layer scale of 0 at some units' times.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/render/render_test_support.h"

namespace ravelline {
namespace {

using ravelline_test::Coverage;
using ravelline_test::DirectFill;
using ravelline_test::Measure;
using ravelline_test::Plane;
using ravelline_test::RegionAround;

using RenderTimingTest = ravelline_test::RenderAtTimeBaseTest;

TEST_P(RenderTimingTest, TrackingMovesUnitsHorizontallyOnly) {
  constexpr double kTracking = 400;
  const std::vector<TextUnit> units = UnitsAt();
  const std::vector<TextUnit> tracked_units = UnitsAt(kFrame, kTracking);
  ASSERT_EQ(tracked_units.size(), units.size());
  const minihost::FrameResult plain = Render();
  Set(TRACKING, {kTracking});
  const minihost::FrameResult tracked = Render();
  ASSERT_EQ(plain.err, PF_Err_NONE);
  ASSERT_EQ(tracked.err, PF_Err_NONE);
  const Plane a_plain = ravelline_test::AlphaOf(plain);
  const Plane a_tracked = ravelline_test::AlphaOf(tracked);
  double largest_shift = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    // The layer stands at 100 %: the shift is the unit's tracking offset.
    const double shift = tracked_units[i].state.tracking_offset;
    const Coverage before = Measure(a_plain, RegionAround(units[i].bounds, 0, 0, a_plain));
    const Coverage after = Measure(a_tracked, RegionAround(units[i].bounds, shift, 0, a_tracked));
    SCOPED_TRACE("unit " + std::to_string(i));
    EXPECT_NEAR(after.mass, before.mass, before.mass * 0.01);
    EXPECT_NEAR(after.cx - before.cx, shift, 0.5);
    EXPECT_NEAR(after.cy, before.cy, 0.5);
    largest_shift = std::max(largest_shift, std::abs(shift));
  }
  EXPECT_GT(largest_shift, 10.0) << "tracking moves some units";
}

INSTANTIATE_TEST_SUITE_P(Bases, RenderTimingTest, ::testing::ValuesIn(ravelline_test::kTimeBases),
                         ravelline_test::TimeBaseName);

// Delays far beyond the time range: every unit time after the first
// saturates at the range's end, where the layer holds its first (or last)
// keyframe. Under the sanitizers any overflow aborts the test.
struct HugeDelayCase {
  const char* name;
  double delay_frames;
  bool to_the_past; // the delayed units show the first keyframe, else the last
};

using RenderHugeDelayTest = ravelline_test::RenderTableTest<HugeDelayCase>;

TEST_P(RenderHugeDelayTest, ManyUnitsRenderAtTheHeldEnds) {
  minihost::Layer& layer = host.project().layer();
  layer.text = "ABCDEFGHIJ\nKLMNOPQRST\nUVWXYZabcd";
  layer.font_size = 24;
  const minihost::Vec3 first{200, 190, 0};
  const minihost::Vec3 last{220, 210, 0};
  layer.position.keyframes = {{0.0, first}, {1.0, last}};
  Set(DELAY_FRAMES, {TestCase().delay_frames});

  const std::vector<TextUnit> units = UnitsAt();
  ASSERT_GE(units.size(), 25u);
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  const Plane rendered = ravelline_test::AlphaOf(frame);

  // The whole text: unit 0 in place, every other unit moved to the held end.
  const minihost::Vec3 now = PositionAtFrame(kFrame);
  const minihost::Vec3 held = TestCase().to_the_past ? first : last;
  double mass = 0, sx = 0, sy = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const Plane alone = DirectFill({units[i]}, rendered.width, rendered.height);
    const Coverage c = Measure(alone, {0, 0, alone.width, alone.height});
    const double dx = i == 0 ? 0.0 : held[0] - now[0];
    const double dy = i == 0 ? 0.0 : held[1] - now[1];
    mass += c.mass;
    sx += c.mass * (c.cx + dx);
    sy += c.mass * (c.cy + dy);
  }
  const Coverage got = Measure(rendered, {0, 0, rendered.width, rendered.height});
  EXPECT_NEAR(got.mass, mass, mass * 0.01);
  EXPECT_NEAR(got.cx, sx / mass, 0.5);
  EXPECT_NEAR(got.cy, sy / mass, 0.5);
}

const HugeDelayCase kHugeDelays[] = {
    {"BillionFrames", 1e9, true},
    {"NegativeBillionFrames", -1e9, false},
    {"BeyondDoubleRangeOfTime", 1e300, true},
};

INSTANTIATE_TEST_SUITE_P(Delays, RenderHugeDelayTest,
                         ::testing::Combine(::testing::ValuesIn(kHugeDelays),
                                            ::testing::ValuesIn(ravelline_test::kTimeBases)),
                         ravelline_test::CaseAtTimeBaseName<HugeDelayCase>);

// A layer scale of 0 (keyframes held, in frames) at some units' times: those
// units are left out, the others render in place.
struct ScaleZeroCase {
  const char* name;
  bool motion_blur;
  std::vector<std::pair<double, double>> scale_keys; // (frame, percent), held
  std::vector<bool> drawn;                           // of the unit with index i
};

using RenderScaleZeroTest = ravelline_test::RenderTableTest<ScaleZeroCase>;

TEST_P(RenderScaleZeroTest, UnitsWithoutScaleAreLeftOut) {
  const ScaleZeroCase& c = TestCase();
  minihost::Project& project = host.project();
  project.comp.motion_blur = c.motion_blur;
  project.layer().motion_blur = c.motion_blur;
  project.layer().scale.hold = true;
  for (const auto& [frame, percent] : c.scale_keys) {
    project.layer().scale.keyframes.push_back({SecondsOfFrame(frame), {percent, percent, 100}});
  }
  Set(DELAY_FRAMES, {1});
  const std::vector<TextUnit> units = UnitsAt();
  ASSERT_EQ(units.size(), c.drawn.size());
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  const Plane rendered = ravelline_test::AlphaOf(frame);
  const Plane direct = DirectFill(units, rendered.width, rendered.height);
  for (size_t i = 0; i < units.size(); ++i) {
    const Coverage want = Measure(direct, RegionAround(units[i].bounds, 0, 0, direct));
    const Coverage got = Measure(rendered, RegionAround(units[i].bounds, 0, 0, rendered));
    SCOPED_TRACE("unit " + std::to_string(i));
    if (!c.drawn[i]) {
      EXPECT_EQ(got.mass, 0);
      continue;
    }
    EXPECT_NEAR(got.mass, want.mass, want.mass * 0.01);
    EXPECT_NEAR(got.cx, want.cx, 0.5);
    EXPECT_NEAR(got.cy, want.cy, 0.5);
  }
}

const ScaleZeroCase kScaleZeroCases[] = {
    // Units at frames 15, 14, 13, 12; the scale is 0 before frame 13.5.
    {"AtUnitTimes", false, {{0, 0}, {13.5, 100}}, {true, true, false, false}},
    {"AtEarlierUnitTimes", false, {{0, 0}, {14.5, 100}}, {true, false, false, false}},
    // With motion blur unit 0 opens at 14.75 and closes at 15.25, the text
    // is read at 15.5; the scale is 0 only around the close of unit 0.
    {"AtAShutterClose", true, {{0, 100}, {15.1, 0}, {15.4, 100}}, {false, true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Scales, RenderScaleZeroTest,
                         ::testing::Combine(::testing::ValuesIn(kScaleZeroCases),
                                            ::testing::ValuesIn(ravelline_test::kTimeBases)),
                         ravelline_test::CaseAtTimeBaseName<ScaleZeroCase>);

} // namespace
} // namespace ravelline
