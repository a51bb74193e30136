// Motion blur: with the switch on for the layer and its composition, every
// unit goes to the host's transform_world with two matrices, the unit at its
// shutter-close time first, and the host draws a streak between them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/render/render_test_support.h"

namespace ravelline {
namespace {

using ravelline_test::Coverage;
using ravelline_test::Measure;
using ravelline_test::Plane;
using ravelline_test::Region;
using ravelline_test::RegionAround;

class RenderMotionBlurTest : public ravelline_test::RenderAtTimeBaseTest {
 protected:
  void SetUp() override {
    RenderAtTimeBaseTest::SetUp();
    MovePosition(0, 12, {210, 150, 0}); // 12 px down a frame
    Set(DELAY_FRAMES, {1});
  }
  void SetMotionBlur(bool on) {
    host.project().comp.motion_blur = on;
    host.project().layer().motion_blur = on;
  }
  // Every unit's columns, over the whole height: the units move vertically only.
  static Region Columns(const TextUnit& unit, const Plane& plane) {
    Region r = RegionAround(unit.bounds, 0, 0, plane);
    r.top = 0;
    r.bottom = plane.height;
    return r;
  }
};

TEST_P(RenderMotionBlurTest, EveryUnitIsCompositedFromItsCloseToItsOpenMatrix) {
  SetMotionBlur(true);
  const std::vector<TextUnit> units = UnitsAt();
  ravelline_test::TransformWorldRecorder transforms(host);
  const minihost::FrameResult frame = Render();
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  ASSERT_EQ(transforms.calls().size(), units.size());
  // The shutter of 180 degrees at phase -90 opens a quarter frame before the
  // frame; unit p opens p frames earlier still and closes half a frame later.
  // Moving 12 px a frame, the streak is 6 px long at every base (to the
  // base's slack where half a frame is no whole tick).
  const double tolerance = 1e-9 + 12 * GetParam().slack_frames;
  for (size_t p = 0; p < units.size(); ++p) {
    const auto& matrices = transforms.calls()[p].matrices;
    ASSERT_EQ(matrices.size(), 2u) << "unit " << p;
    const double open = kFrame - 0.25 - double(p);
    const minihost::Vec3 at_open = PositionAtFrame(open);
    const minihost::Vec3 at_close = PositionAtFrame(open + 0.5);
    // (M2, M1): M2 places the unit as the layer stood at the close.
    EXPECT_NEAR(matrices[0].mat[2][0] - matrices[1].mat[2][0], at_close[0] - at_open[0], tolerance) << "unit " << p;
    EXPECT_NEAR(matrices[0].mat[2][1] - matrices[1].mat[2][1], at_close[1] - at_open[1], tolerance) << "unit " << p;
    EXPECT_NE(matrices[0].mat[2][1], matrices[1].mat[2][1]);
  }
}

TEST_P(RenderMotionBlurTest, UnitsStreakAlongTheMotion) {
  const std::vector<TextUnit> units = UnitsAt();
  SetMotionBlur(false);
  minihost::FrameResult sharp;
  {
    ravelline_test::TransformWorldRecorder transforms(host);
    sharp = Render();
    for (const auto& call : transforms.calls()) EXPECT_EQ(call.matrices.size(), 1u) << "one matrix without motion blur";
  }
  SetMotionBlur(true);
  const minihost::FrameResult blurred = Render();
  ASSERT_EQ(sharp.err, PF_Err_NONE);
  ASSERT_EQ(blurred.err, PF_Err_NONE);
  const Plane a_sharp = ravelline_test::AlphaOf(sharp);
  const Plane a_blurred = ravelline_test::AlphaOf(blurred);
  for (size_t i = 0; i < units.size(); ++i) {
    const Coverage s = Measure(a_sharp, Columns(units[i], a_sharp));
    const Coverage b = Measure(a_blurred, Columns(units[i], a_blurred));
    SCOPED_TRACE("unit " + std::to_string(i));
    // Half a frame of 12 px a frame: the unit is smeared over 6 px more.
    EXPECT_GE(b.extent_y(), s.extent_y() + 5);
    EXPECT_LE(b.extent_y(), s.extent_y() + 8);
    EXPECT_NEAR(double(b.extent_x()), double(s.extent_x()), 1.0);
    EXPECT_NEAR(b.mass, s.mass, s.mass * 0.02);
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, RenderMotionBlurTest, ::testing::ValuesIn(ravelline_test::kTimeBases),
                         ravelline_test::TimeBaseName);

} // namespace
} // namespace ravelline
