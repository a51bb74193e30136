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

class RenderPlacementTest : public ravelline_test::RenderHostTest,
                            public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(RenderPlacementTest, EveryUnitLandsWhereTheLayerStoodAtItsTime) {
  const PlacementCase& c = GetParam();
  if (c.animated) MovePosition(3, 8);
  Set(DELAY_FRAMES, {c.delay_frames});
  Set(RANGE_START, {c.range_start});
  Set(RANGE_END, {c.range_end});
  Set(ORDER_MODIFIER, {c.order});

  const std::vector<TextUnit> units = UnitsAt();
  ASSERT_EQ(units.size(), c.steps.size());
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  const Plane rendered = ravelline_test::AlphaOf(frame);
  const Plane direct = DirectFill(units, rendered.width, rendered.height);

  const minihost::Vec3 at_frame = PositionAtFrame(kFrame);
  for (size_t i = 0; i < units.size(); ++i) {
    // The unit shows the layer as it stood `steps` delays before the frame.
    const minihost::Vec3 at_unit = PositionAtFrame(kFrame - c.steps[i] * c.delay_frames);
    const double dx = at_unit[0] - at_frame[0];
    const double dy = at_unit[1] - at_frame[1];
    const Coverage want = Measure(direct, RegionAround(units[i].bounds, 0, 0, direct));
    const Coverage got = Measure(rendered, RegionAround(units[i].bounds, dx, dy, rendered));
    SCOPED_TRACE("unit " + std::to_string(i));
    ASSERT_GT(want.mass, 0);
    EXPECT_NEAR(got.mass, want.mass, want.mass * 0.01);
    EXPECT_NEAR(got.cx, want.cx + dx, 0.5);
    EXPECT_NEAR(got.cy, want.cy + dy, 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderPlacementTest,
                         ::testing::Values(
                             // A layer that does not move shows every unit in place, however large the delay.
                             PlacementCase{"StillLayer", false, 3, 0, 100, 1, {0, 0, 0, 0}},
                             PlacementCase{"StillLayerLongDelay", false, 40, 0, 100, 1, {0, 0, 0, 0}},
                             // Each unit of the range lies one delay behind the one before it.
                             PlacementCase{"Moving", true, 1, 0, 100, 1, {0, 1, 2, 3}},
                             PlacementCase{"MovingThreeFrameDelay", true, 3, 0, 100, 1, {0, 1, 2, 3}},
                             // Reversed order: the last unit goes first.
                             PlacementCase{"MovingReversed", true, 1, 0, 100, 2, {3, 2, 1, 0}},
                             // Four units, range 25-75: positions 1 and 2 are the range, and the
                             // first of a range is not delayed.
                             PlacementCase{"MovingPartRange", true, 2, 25, 75, 1, {0, 0, 1, 0}},
                             // No delay: every unit shows the frame's time.
                             PlacementCase{"MovingNoDelay", true, 0, 0, 100, 1, {0, 0, 0, 0}},
                             // Start beyond end: the range is empty, nothing is delayed, all is drawn.
                             PlacementCase{"MovingEmptyRange", true, 2, 80, 20, 1, {0, 0, 0, 0}}),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace ravelline
