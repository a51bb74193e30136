// The layer's transform as the host samples it and the layer-to-composition
// matrix it hands out.
#include <gtest/gtest.h>

#include <cmath>

#include "minihost/host.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/streams/matrix4.h"
#include "minihost/text/layer_handles.h"
#include "stream_test_support.h"

namespace minihost {
namespace {

using minihost_test::AcquiredSuite;

// Each property has its own key times. Between keys the value is linear; before the first key and
// after the last, the nearest key's value holds.
TEST(LayerTransformTest, KeyframesInterpolateLinearlyAndHoldOutside) {
  Layer layer;
  layer.position.keyframes = {{1.0, Vec3{100, 200, 0}}, {3.0, Vec3{300, 100, 0}}};
  layer.scale.keyframes = {{2.0, Vec3{50, 50, 100}}, {4.0, Vec3{150, 250, 100}}};
  layer.rotation.keyframes = {{0.0, 0.0}, {1.0, 90.0}};
  struct Case {
    double seconds;
    Vec3 position;
    Vec3 scale;
    double rotation;
  };
  // At 3.0 s, scale lies halfway between its keys at 2 s and 4 s: 50 + (150 - 50) / 2 = 100, and
  // 50 + (250 - 50) / 2 = 150. Position has reached its last key and holds.
  const Case cases[] = {
      {0.0, {100, 200, 0}, {50, 50, 100}, 0.0},    // before the first keys: held
      {0.5, {100, 200, 0}, {50, 50, 100}, 45.0},   // rotation halfway
      {2.0, {200, 150, 0}, {50, 50, 100}, 90.0},   // position halfway, rotation held after its last key
      {3.0, {300, 100, 0}, {100, 150, 100}, 90.0}, // scale halfway
      {9.0, {300, 100, 0}, {150, 250, 100}, 90.0}, // after the last keys: held
  };
  for (const Case& c : cases) {
    const LayerTransform t = LayerTransformAt(layer, c.seconds);
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(t.position[i], c.position[i]) << "t=" << c.seconds << " axis " << i;
      EXPECT_DOUBLE_EQ(t.scale[i], c.scale[i]) << "t=" << c.seconds << " axis " << i;
    }
    EXPECT_DOUBLE_EQ(t.rotation, c.rotation) << "t=" << c.seconds;
  }
}

// The point is shifted by minus the anchor, scaled, rotated clockwise, then moved to the position.
// For (0, 0): (-10, -20) scaled gives (-20, -10), a quarter turn gives (10, -20), plus (500, 300)
// gives (510, 280).
TEST(LayerTransformTest, MatrixMapsLayerPointsToTheComposition) {
  LayerTransform t;
  t.anchor_point = {10, 20, 0};
  t.position = {500, 300, 0};
  t.scale = {200, 50, 100};
  t.rotation = 90.0; // clockwise on screen: +x goes to +y
  const A_Matrix4 m = LayerToWorldMatrix(t);
  struct Case {
    A_FloatPoint3 layer;
    A_FloatPoint3 comp;
  };
  const Case cases[] = {
      {{10, 20, 0}, {500, 300, 0}}, // the anchor point lands on the position
      {{11, 20, 0}, {500, 302, 0}}, // one pixel right, scaled by 2, turned down
      {{10, 22, 0}, {499, 300, 0}}, // two pixels down, scaled by 0.5, turned left
      {{0, 0, 0}, {510, 280, 0}},
  };
  for (const Case& c : cases) {
    const A_FloatPoint3 p = TransformPoint(m, c.layer);
    EXPECT_NEAR(p.x, c.comp.x, 1e-9) << c.layer.x << "," << c.layer.y;
    EXPECT_NEAR(p.y, c.comp.y, 1e-9) << c.layer.x << "," << c.layer.y;
  }
}

// The plane matrix must reproduce x and y of the full matrix for points with z = 0. Rows 0 and 1
// act as the x and y axes and row 2 as the offset. The negative x scale makes a sign lost in the
// reduction show.
TEST(LayerTransformTest, PlaneMatrixMapsAsTheFullMatrixDoesInThePlane) {
  LayerTransform t;
  t.anchor_point = {3, -4, 0};
  t.position = {40, 50, 0};
  t.scale = {-80, 120, 100};
  t.rotation = 30.0;
  const A_Matrix4 m = LayerToWorldMatrix(t);
  const PF_FloatMatrix plane = PlaneMatrix(m);
  for (const A_FloatPoint3& p : {A_FloatPoint3{0, 0, 0}, A_FloatPoint3{7, 9, 0}, A_FloatPoint3{-12, 5, 0}}) {
    const A_FloatPoint3 full = TransformPoint(m, p);
    EXPECT_NEAR(p.x * plane.mat[0][0] + p.y * plane.mat[1][0] + plane.mat[2][0], full.x, 1e-9);
    EXPECT_NEAR(p.x * plane.mat[0][1] + p.y * plane.mat[1][1] + plane.mat[2][1], full.y, 1e-9);
  }
  // The homogeneous corner must be exactly 1 so the plane matrix is affine.
  EXPECT_EQ(plane.mat[2][2], 1.0);
}

// Members initialise in declaration order: scope and layers both use host, so host must come
// first.
class LayerToWorldXformTest : public ::testing::Test {
 protected:
  Host host;
  HostScope scope{host};
  AcquiredSuite<AEGP_LayerSuite13> layers{host, kAEGPLayerSuite, 13};
};

TEST_F(LayerToWorldXformTest, MatrixAtACompositionTimeFollowsTheKeyframes) {
  host.project().comp.frame_rate = 30;
  host.project().layer().anchor_point = Vec3{0, 0, 0};
  host.project().layer().position.keyframes = {{0.0, Vec3{0, 0, 0}}, {1.0, Vec3{300, 600, 0}}};
  // Half a second in any scale: the time is read in the scale it carries.
  const A_Time half_seconds[] = {{15, 30}, {1, 2}, {1500, 3000}, {15000, 30000}, {-1073741823, 2147483646}};
  for (const A_Time& half_second : half_seconds) {
    SCOPED_TRACE(testing::Message() << half_second.value << " / " << half_second.scale);
    A_Matrix4 m{};
    ASSERT_EQ(layers->AEGP_GetLayerToWorldXform(LayerHandle(host), &half_second, &m), A_Err_NONE);
    const double x = half_second.value > 0 ? 150.0 : 0.0; // before the first key the position holds
    EXPECT_DOUBLE_EQ(m.mat[3][0], x);
    // The key at 1 s is (300, 600), so y is always twice x: 150 gives 300.
    EXPECT_DOUBLE_EQ(m.mat[3][1], 2 * x);
    EXPECT_DOUBLE_EQ(m.mat[0][0], 1.0);
    EXPECT_DOUBLE_EQ(m.mat[3][3], 1.0);
  }
}

TEST_F(LayerToWorldXformTest, EveryLayerSuiteVersionServesIt) {
  AcquiredSuite<AEGP_LayerSuite11> v11{host, kAEGPLayerSuite, 11};
  AcquiredSuite<AEGP_LayerSuite14> v14{host, kAEGPLayerSuite, 14};
  A_Matrix4 m{};
  const A_Time t{0, 30};
  EXPECT_EQ(v11->AEGP_GetLayerToWorldXform(LayerHandle(host), &t, &m), A_Err_NONE);
  EXPECT_EQ(v14->AEGP_GetLayerToWorldXform(LayerHandle(host), &t, &m), A_Err_NONE);
}

// A null layer, time or matrix, or a zero time scale, is refused without recording a violation.
// Only the handle the host never issued, checked below, adds one.
TEST_F(LayerToWorldXformTest, RefusesBadArgumentsAndReportsFaults) {
  A_Matrix4 m{};
  const A_Time t{0, 30};
  const A_Time no_scale{0, 0};
  EXPECT_EQ(layers->AEGP_GetLayerToWorldXform(nullptr, &t, &m), A_Err_PARAMETER);
  EXPECT_EQ(layers->AEGP_GetLayerToWorldXform(LayerHandle(host), nullptr, &m), A_Err_PARAMETER);
  EXPECT_EQ(layers->AEGP_GetLayerToWorldXform(LayerHandle(host), &t, nullptr), A_Err_PARAMETER);
  EXPECT_EQ(layers->AEGP_GetLayerToWorldXform(LayerHandle(host), &no_scale, &m), A_Err_PARAMETER);
  EXPECT_TRUE(host.accounting().violations().empty());

  int stranger = 0;
  EXPECT_EQ(layers->AEGP_GetLayerToWorldXform(reinterpret_cast<AEGP_LayerH>(&stranger), &t, &m), A_Err_PARAMETER);
  EXPECT_EQ(host.accounting().violations().size(), 1u);

  host.faults().FailCall("AEGP_GetLayerToWorldXform", 77);
  EXPECT_EQ(layers->AEGP_GetLayerToWorldXform(LayerHandle(host), &t, &m), 77);
}

} // namespace
} // namespace minihost
