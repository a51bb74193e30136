// Where a render puts every unit: exactly where a direct cairo fill of the
// same outlines puts it, moved by the layer's movement between the unit's own
// time and the frame's.
#include <gtest/gtest.h>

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

struct PlacementCase {
  const char* name;
  bool animated;          // the layer moves 3 px right and 8 px down a frame
  double delay_frames;    // DELAY_FRAMES
  double range_start;     // RANGE_START, RANGE_END (percent)
  double range_end;       //
  double order;           // ORDER_MODIFIER
  std::vector<int> steps; // delay steps of the unit with index i
};

using RenderPlacementTest = ravelline_test::RenderTableTest<PlacementCase>;

TEST_P(RenderPlacementTest, EveryUnitLandsWhereTheLayerStoodAtItsTime) {
  const PlacementCase& c = TestCase();
  if (c.animated) MovePosition(3, 8);
  Set(DELAY_FRAMES, {c.delay_frames});
  Set(RANGE_START, {c.range_start});
  Set(RANGE_END, {c.range_end});
  Set(ORDER_MODIFIER, {c.order});

  const std::vector<TextUnit> units = UnitsAt();
  ASSERT_EQ(units.size(), c.steps.size());
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  // The unit shows the layer as it stood `steps` delays before the frame.
  std::vector<double> frames_back;
  for (const int steps : c.steps) frames_back.push_back(steps * c.delay_frames);
  ExpectUnitsWhereTheLayerStood(frame, units, frames_back);
}

const PlacementCase kPlacementCases[] = {
    // A layer that does not move shows every unit in place, however large the delay.
    {"StillLayer", false, 3, 0, 100, 1, {0, 0, 0, 0}},
    {"StillLayerLongDelay", false, 40, 0, 100, 1, {0, 0, 0, 0}},
    // Each unit of the range lies one delay behind the one before it.
    {"Moving", true, 1, 0, 100, 1, {0, 1, 2, 3}},
    {"MovingThreeFrameDelay", true, 3, 0, 100, 1, {0, 1, 2, 3}},
    // Delays of a fraction of a frame: a half frame is no whole tick at one
    // tick a frame, yet every unit shows its own half frame.
    {"MovingHalfFrameDelay", true, 0.5, 0, 100, 1, {0, 1, 2, 3}},
    {"MovingFrameAndAHalfDelay", true, 1.5, 0, 100, 1, {0, 1, 2, 3}},
    // Reversed order: the last unit goes first.
    {"MovingReversed", true, 1, 0, 100, 2, {3, 2, 1, 0}},
    // Four units, range 25-75: positions 1 and 2 are the range, and the
    // first of a range is not delayed.
    {"MovingPartRange", true, 2, 25, 75, 1, {0, 0, 1, 0}},
    // No delay: every unit shows the frame's time.
    {"MovingNoDelay", true, 0, 0, 100, 1, {0, 0, 0, 0}},
    // Start beyond end: the range is empty, nothing is delayed, all is drawn.
    {"MovingEmptyRange", true, 2, 80, 20, 1, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderPlacementTest,
                         ::testing::Combine(::testing::ValuesIn(kPlacementCases),
                                            ::testing::ValuesIn(ravelline_test::kTimeBases)),
                         ravelline_test::CaseAtTimeBaseName<PlacementCase>);

// How the layer's own time runs: backwards, slower or faster than the
// composition's.
struct LayerTimeCase {
  const char* name;
  double time_stretch;
  double in_point; // seconds
  bool motion_blur;
};

using RenderLayerTimeTest = ravelline_test::RenderTableTest<LayerTimeCase>;

// The host hands a layer whose time runs backwards a negative time step. The
// delays are composition time all the same: unit p shows what the layer showed
// p delays earlier in the composition, as for a layer that runs forward at the
// composition's speed, so the units keep their order on screen and every unit
// lands where it lands for the forward layer, motion-blur streak and all.
TEST_P(RenderLayerTimeTest, UnitsShowWhatTheLayerShowedEarlierInTheComposition) {
  const LayerTimeCase& c = TestCase();
  minihost::Project& project = host.project();
  project.comp.motion_blur = c.motion_blur;
  project.layer().motion_blur = c.motion_blur;
  MovePosition(3, 8);
  Set(DELAY_FRAMES, {1.5});
  const std::vector<TextUnit> units = UnitsAt();
  const minihost::FrameResult forward = Render();
  project.layer().time_stretch = c.time_stretch;
  project.layer().in_point = c.in_point;
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(forward.err, PF_Err_NONE) << forward.return_msg;
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  EXPECT_EQ(frame.times.time_step < 0, c.time_stretch < 0) << "the host's time step runs with the layer's time";

  const std::vector<double> frames_back{0, 1.5, 3, 4.5};
  if (!c.motion_blur) ExpectUnitsWhereTheLayerStood(frame, units, frames_back);
  const Plane want_plane = ravelline_test::AlphaOf(forward);
  const Plane got_plane = ravelline_test::AlphaOf(frame);
  const minihost::Vec3 at_frame = PositionAtFrame(kFrame);
  for (size_t i = 0; i < units.size(); ++i) {
    const minihost::Vec3 at_unit = PositionAtFrame(kFrame - frames_back[i]);
    const auto region = RegionAround(units[i].bounds, at_unit[0] - at_frame[0], at_unit[1] - at_frame[1], got_plane, 8);
    const Coverage want = Measure(want_plane, region);
    const Coverage got = Measure(got_plane, region);
    SCOPED_TRACE("unit " + std::to_string(i));
    ASSERT_GT(want.mass, 0);
    // The shutter of a layer at another speed is cut to whole layer ticks,
    // which may move a streak by a tick: a hundredth of a frame, 0.08 px.
    EXPECT_NEAR(got.mass, want.mass, want.mass * 0.005);
    EXPECT_NEAR(got.cx, want.cx, 0.2);
    EXPECT_NEAR(got.cy, want.cy, 0.2);
  }
}

const LayerTimeCase kLayerTimes[] = {
    {"Reversed", -1, 3.0, false},
    {"ReversedWithMotionBlur", -1, 3.0, true},
    {"ReversedAtHalfSpeedWithMotionBlur", -2, 4.0, true},
    {"ReversedAtDoubleSpeed", -0.5, 1.0, false},
    {"AtHalfSpeed", 2, 0.5, false},
};

INSTANTIATE_TEST_SUITE_P(LayerTimes, RenderLayerTimeTest,
                         ::testing::Combine(::testing::ValuesIn(kLayerTimes),
                                            ::testing::ValuesIn(ravelline_test::kTimeBases)),
                         ravelline_test::CaseAtTimeBaseName<LayerTimeCase>);

// With the animation keyed on frames, whole-frame delays show the same
// pictures whatever the composition counts a frame in ticks.
using RenderSamePicturesTest = ravelline_test::RenderAtTimeBaseTest;

TEST_P(RenderSamePicturesTest, WholeFrameDelaysGiveTheSamePixelsAsAtTodaysBase) {
  MovePosition(3, 8);
  Set(DELAY_FRAMES, {2});
  Set(ORDER_MODIFIER, {2});
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  UseTimeBase(ravelline_test::kTimeBases[0]);
  MovePosition(3, 8);
  const minihost::FrameResult today = Render();
  ASSERT_EQ(today.err, PF_Err_NONE) << today.return_msg;
  for (const ravelline_test::Channel channel : {ravelline_test::Channel::kAlpha, ravelline_test::Channel::kRed}) {
    const Plane got = ravelline_test::PlaneOf(frame.layer_output->View(), channel);
    const Plane want = ravelline_test::PlaneOf(today.layer_output->View(), channel);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_EQ(got.values, want.values) << "channel " << int(channel);
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, RenderSamePicturesTest,
                         ::testing::Values(ravelline_test::kTimeBases[1], ravelline_test::kTimeBases[2]),
                         ravelline_test::TimeBaseName);

} // namespace
} // namespace ravelline
