/*
 * Checks how unit render state and matrices come from layer samples. FillTransformState takes a
 * reference-time sample, a unit-time sample and x and y downsample factors, and fills a
 * UnitRenderState. BuildUnitMatrices takes a unit's outline bounds, a margin, the state at the
 * unit's time and at shutter close, and a scale, which equals the reference-time scale in each
 * test here. It returns matrices m1 and m2. Points in the unit's own pixel space go through a
 * matrix with Apply and are compared with where the outlines lie, while UnitWorldSizeFor and the
 * scale and opacity helpers are checked on small tables.
 */
#include "render/unit_matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/unit_state.h"

namespace ravelline {
namespace {

struct Point {
  double x, y;
};

// Maps p as a row vector, so row 2 holds the translation: under a pure translation (tx, ty), the
// point (1, 0) becomes (1 + tx, ty).
Point Apply(const PF_FloatMatrix& m, Point p) {
  return {p.x * m.mat[0][0] + p.y * m.mat[1][0] + m.mat[2][0], p.x * m.mat[0][1] + p.y * m.mat[1][1] + m.mat[2][1]};
}

// Position and anchor get a z of 0 and the scale gets a z of 1; the anchor defaults to the origin.
LayerSample Sample(double px, double py, double sx, double sy, double ax = 0, double ay = 0) {
  LayerSample s;
  s.position = {px, py, 0};
  s.scale = {sx, sy, 1};
  s.anchor = {ax, ay, 0};
  return s;
}

// Width and height are the box extents rounded up plus twice the margin: the second case's 10 by 5
// box with margin 4 gives 18 by 13. A zero extent gives 0, and so does the 1e300 extent, which
// does not fit in an int.
TEST(UnitWorldSizeTest, BoxPlusMarginWithExtentsRoundedUp) {
  struct Case {
    Bounds b;
    double stroke, blur;
    int margin, width, height;
  };
  const Case cases[] = {
      {{0, 0, 10.2, 5.0}, 0, 0, 0, 11, 5},
      {{3.5, 1, 13.5, 6}, 1.5, 2, 4, 18, 13},
      {{0, 0, 0, 7}, 0, 0, 0, 0, 7},
      {{0, 0, 1e300, 7}, 0, 0, 0, 0, 7},
  };
  for (const Case& c : cases) {
    const UnitWorldSize s = UnitWorldSizeFor(c.b, c.stroke, c.blur);
    EXPECT_EQ(s.margin, c.margin);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
  }
}

TEST(UnitMatricesTest, StillLayerPutsTheUnitWhereItsOutlinesLie) {
  UnitRenderState a;
  FillTransformState(Sample(300, 200, 1, 1, 10, 20), Sample(300, 200, 1, 1, 10, 20), 1, 1, a);
  const Bounds b{40, 50, 60, 90};
  const UnitMatrices m = BuildUnitMatrices(b, 3, a, a, 1.0);
  // With the same sample at both times and margin 3, unit pixel (3, 3) lands on the bounds'
  // minimum corner and (23, 43), 20 and 40 further on, lands on the maximum corner: the margin
  // shifts the unit's origin and the scale stays 1.
  const Point corner = Apply(m.m1, {3, 3});
  EXPECT_DOUBLE_EQ(corner.x, 40);
  EXPECT_DOUBLE_EQ(corner.y, 50);
  const Point far = Apply(m.m1, {23, 43});
  EXPECT_DOUBLE_EQ(far.x, 60);
  EXPECT_DOUBLE_EQ(far.y, 90);
}

TEST(UnitMatricesTest, DelayedUnitIsDisplacedByTheLayersMovement) {
  // The layer moved from (100, 100) at the unit's time to (160, 80) at the
  // reference time: the unit shows 60 px left of and 20 px below its outlines.
  UnitRenderState a;
  FillTransformState(Sample(160, 80, 1, 1), Sample(100, 100, 1, 1), 1, 1, a);
  const UnitMatrices m = BuildUnitMatrices(Bounds{0, 0, 10, 10}, 0, a, a, 1.0);
  const Point p = Apply(m.m1, {0, 0});
  EXPECT_DOUBLE_EQ(p.x, -60);
  EXPECT_DOUBLE_EQ(p.y, 20);
}

TEST(UnitMatricesTest, ScaleRatioScalesAboutTheUnitTimesPosition) {
  // Scale 2 at the reference time, 1 at the unit's time: the unit is drawn at
  // half the size of the reference outlines, about the layer position.
  UnitRenderState a;
  FillTransformState(Sample(100, 100, 2, 2), Sample(100, 100, 1, 1), 1, 1, a);
  // The ratio is the reference scale over the unit's scale, 2 / 1.
  EXPECT_DOUBLE_EQ(a.scale_ratio_x, 2);
  const UnitMatrices m = BuildUnitMatrices(Bounds{120, 100, 140, 120}, 0, a, a, 2.0);
  // Unit pixel (20, 20) is the outlines' corner (140, 120); halving its offset from the position
  // (100, 100) gives (120, 110).
  const Point p = Apply(m.m1, {20, 20});
  EXPECT_DOUBLE_EQ(p.x, 120);
  EXPECT_DOUBLE_EQ(p.y, 110);
}

TEST(UnitMatricesTest, TrackingMovesHorizontallyOnlyByTheReferenceScale) {
  UnitRenderState a;
  FillTransformState(Sample(0, 0, 1.5, 1.5), Sample(0, 0, 1.5, 1.5), 1, 1, a);
  a.tracking_offset = 4;
  UnitRenderState still = a;
  still.tracking_offset = 0;
  const Bounds b{10, 10, 20, 20};
  const Point moved = Apply(BuildUnitMatrices(b, 0, a, a, 1.5).m1, {0, 0});
  const Point base = Apply(BuildUnitMatrices(b, 0, still, still, 1.5).m1, {0, 0});
  // Tracking offset 4 times the reference scale 1.5 gives the 6 px horizontal shift; the vertical
  // position is untouched.
  EXPECT_DOUBLE_EQ(moved.x - base.x, 6);
  EXPECT_DOUBLE_EQ(moved.y, base.y);
}

TEST(UnitMatricesTest, ShutterCloseMatrixFollowsTheMotionState) {
  // At the shutter-close time the layer has moved 30 px right of the unit's time.
  UnitRenderState a;
  UnitRenderState b;
  FillTransformState(Sample(100, 0, 1, 1), Sample(100, 0, 1, 1), 1, 1, a);
  FillTransformState(Sample(130, 0, 1, 1), Sample(100, 0, 1, 1), 1, 1, b);
  // a is the unit-time state and b the shutter-close state; m1 follows a and m2 follows b, so
  // their origins differ by the 30 px the layer moved.
  const UnitMatrices m = BuildUnitMatrices(Bounds{0, 0, 10, 10}, 0, a, b, 1.0);
  EXPECT_DOUBLE_EQ(Apply(m.m2, {0, 0}).x - Apply(m.m1, {0, 0}).x, 30);
}

TEST(UnitStateTest, MembersInRenderPixels) {
  UnitRenderState s;
  // Downsample is 0.5 in x and 0.25 in y. Position deltas: (200 - 150) * 0.5 = 25 and (100 - 50) *
  // 0.25 = 12.5. Both anchors are multiplied by the reference scale before taking the difference.
  // Position is the unit-time position downsampled: 150 * 0.5 = 75 and 50 * 0.25 = 12.5.
  FillTransformState(Sample(200, 100, 2, 4, 10, 20), Sample(150, 50, 1, 2, 5, 10), 0.5, 0.25, s);
  EXPECT_DOUBLE_EQ(s.position_delta_x, 25);
  EXPECT_DOUBLE_EQ(s.position_delta_y, 12.5);
  EXPECT_DOUBLE_EQ(s.anchor_delta_x, (10 * 2 - 5 * 2) * 0.5);
  EXPECT_DOUBLE_EQ(s.anchor_delta_y, (20 * 4 - 10 * 4) * 0.25);
  EXPECT_DOUBLE_EQ(s.scale_ratio_x, 2);
  EXPECT_DOUBLE_EQ(s.scale_ratio_y, 2);
  EXPECT_DOUBLE_EQ(s.position_x, 75);
  EXPECT_DOUBLE_EQ(s.position_y, 12.5);
  EXPECT_DOUBLE_EQ(OpacityFromPercent(100), 255);
  // 50 percent gives 127.5, which converts to 127.
  EXPECT_EQ(int(OpacityFromPercent(50)), 127);
}

TEST(UnitStateTest, ZeroOrNonFiniteScaleIsNotUsable) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double ref_scale, unit_scale;
    bool usable;
  };
  // A zero or infinite scale at either time makes the state unusable, while a reference scale of
  // -1, a mirror, stays usable.
  const Case cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}, {0, 0, false}, {inf, 1, false}, {-1, 1, true}};
  for (const Case& c : cases) {
    UnitRenderState s;
    FillTransformState(Sample(0, 0, c.ref_scale, 1), Sample(0, 0, c.unit_scale, 1), 1, 1, s);
    EXPECT_EQ(HasUsableScale(s), c.usable) << c.ref_scale << " / " << c.unit_scale;
  }
}

} // namespace
} // namespace ravelline
