// AEGP_MatrixDecompose4: position, scale, shear and rotation recovered from
// matrices built the way the host builds layer matrices, and from others.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "minihost/host.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/streams/matrix4.h"
#include "minihost/streams/matrix_decompose.h"
#include "stream_test_support.h"

namespace minihost {
namespace {

// Converts degrees to radians. LayerCase rotations and the rotation passed to LayerToWorldMatrix
// are in degrees, while the decomposition is compared in radians, so 30 degrees is expected as
// about 0.5236.
constexpr double kDegree = std::numbers::pi / 180.0;

// True when any component is NaN. It is used on the zero-scale and degenerate cases, where
// normalising a zero row or taking an inverse trig of a bad ratio would show up as NaN.
bool HasNaN(const A_FloatPoint3& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

// One layer transform, built into a matrix as the host builds layer matrices. The name becomes the
// test name through the lambda at the instantiation, so each name must be unique and usable as an
// identifier.
struct LayerCase {
  const char* name;
  Vec3 anchor;
  Vec3 scale; // percent
  // Degrees about z only, so the expected x and y rotations are zero.
  double rotation;
  Vec3 position;
};

class DecomposeLayerMatrixTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(DecomposeLayerMatrixTest, RecoversPositionScaleAndRotation) {
  const LayerCase& c = GetParam();
  const A_Matrix4 m = LayerToWorldMatrix(LayerTransform{c.anchor, c.position, c.scale, c.rotation});
  const MatrixDecomposition d = DecomposeMatrix4(m);
  // The translation row: where the layer origin lands.
  const A_FloatPoint3 origin = TransformPoint(m, A_FloatPoint3{0, 0, 0});
  // Position is checked against where the layer origin lands, not against c.position, because the
  // anchor point shifts the translation. For anchored_scaled, -120 times 2.5 gives 640 - 300 =
  // 340, and -40 times 0.75 gives 360 - 30 = 330.
  EXPECT_NEAR(d.position.x, origin.x, 1e-9);
  EXPECT_NEAR(d.position.y, origin.y, 1e-9);
  // Percent becomes a factor and its sign must survive. For mirrored_x the test wants -0.5 on x,
  // not 0.5 with the flip folded into the rotation. For zero_x it wants exactly 0.
  EXPECT_NEAR(d.scale.x, c.scale[0] / 100.0, 1e-12);
  EXPECT_NEAR(d.scale.y, c.scale[1] / 100.0, 1e-12);
  EXPECT_NEAR(d.scale.z, c.scale[2] / 100.0, 1e-12);
  EXPECT_NEAR(d.rotation.z, c.rotation * kDegree, 1e-12);
  EXPECT_NEAR(d.rotation.x, 0.0, 1e-12);
  EXPECT_NEAR(d.rotation.y, 0.0, 1e-12);
  EXPECT_NEAR(d.shear.x, 0.0, 1e-12);
  // The zero-scale cases are where a division by a row length could produce NaN.
  EXPECT_FALSE(HasNaN(d.scale) || HasNaN(d.rotation) || HasNaN(d.shear));
}

INSTANTIATE_TEST_SUITE_P(LayerMatrices, DecomposeLayerMatrixTest,
                         ::testing::Values(LayerCase{"identity", {0, 0, 0}, {100, 100, 100}, 0, {0, 0, 0}},
                                           LayerCase{"moved", {0, 0, 0}, {100, 100, 100}, 0, {640, 360, 0}},
                                           LayerCase{"anchored_scaled", {120, 40, 0}, {250, 75, 100}, 0, {640, 360, 0}},
                                           LayerCase{"rotated", {10, 20, 0}, {100, 100, 100}, 30, {100, 50, 0}},
                                           LayerCase{"rotated_back", {10, 20, 0}, {60, 140, 100}, -75, {100, 50, 0}},
                                           LayerCase{"mirrored_x", {5, 5, 0}, {-50, 100, 100}, 20, {300, 200, 0}},
                                           LayerCase{"mirrored_y", {5, 5, 0}, {100, -200, 100}, -40, {300, 200, 0}},
                                           LayerCase{"mirrored_z", {0, 0, 0}, {100, 100, -100}, 10, {0, 0, 0}},
                                           LayerCase{"zero_x", {30, 0, 0}, {0, 100, 100}, 15, {320, 240, 0}},
                                           LayerCase{"zero_y", {30, 0, 0}, {80, 0, 100}, 0, {320, 240, 0}},
                                           LayerCase{"zero_x_mirrored_y", {0, 0, 0}, {0, -100, 100}, 25, {1, 2, 0}},
                                           LayerCase{"zero_both", {0, 0, 0}, {0, 0, 100}, 0, {7, 8, 0}}),
                         [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

// Only the translation and w are set, so the upper 3x3 is all zero. The test requires zero scale,
// the position still read from row 3, and no NaN anywhere.
TEST(DecomposeMatrixTest, AllZeroGivesZeroScaleAndNoNaN) {
  A_Matrix4 m{};
  m.mat[3][0] = 5;
  m.mat[3][3] = 1;
  const MatrixDecomposition d = DecomposeMatrix4(m);
  EXPECT_EQ(d.scale.x, 0.0);
  EXPECT_EQ(d.scale.y, 0.0);
  EXPECT_EQ(d.scale.z, 0.0);
  EXPECT_EQ(d.position.x, 5.0);
  EXPECT_FALSE(HasNaN(d.rotation) || HasNaN(d.shear));
}

// The upper-left block of a half turn has -1 on both diagonal entries. A decomposition reading
// those signs as mirrors would report scale -1, -1 and no rotation. Either sign of pi is accepted,
// since both are the same turn.
TEST(DecomposeMatrixTest, RotationBeyondAQuarterTurnStaysARotation) {
  // Positive scales with a half turn: not to be mistaken for two mirrored axes.
  const A_Matrix4 m = LayerToWorldMatrix(LayerTransform{{0, 0, 0}, {0, 0, 0}, {100, 100, 100}, 180.0});
  const MatrixDecomposition d = DecomposeMatrix4(m);
  EXPECT_NEAR(d.scale.x, 1.0, 1e-12);
  EXPECT_NEAR(d.scale.y, 1.0, 1e-12);
  EXPECT_NEAR(std::abs(d.rotation.z), std::numbers::pi, 1e-12);
}

// Points are row vectors with translation in row 3, so the leftmost factor applies first. The
// decomposition must recover each factor separately.
TEST(DecomposeMatrixTest, ShearAndThreeAxisRotationRebuildTheMatrix) {
  // M = scale . shear(xy) . Rx . Ry . Rz . translate, built by hand.
  A_Matrix4 shear = IdentityMatrix4();
  shear.mat[1][0] = 0.25; // the y row leans along x
  const double ax = 0.3, ay = -0.2, az = 1.1;
  A_Matrix4 rx = IdentityMatrix4(), ry = IdentityMatrix4();
  // A rotation about x in the row-vector convention. Comma operators chain the four entry
  // assignments.
  rx.mat[1][1] = std::cos(ax), rx.mat[1][2] = std::sin(ax), rx.mat[2][1] = -std::sin(ax), rx.mat[2][2] = std::cos(ax);
  ry.mat[0][0] = std::cos(ay), ry.mat[0][2] = -std::sin(ay), ry.mat[2][0] = std::sin(ay), ry.mat[2][2] = std::cos(ay);
  A_Matrix4 m = MultiplyMatrix4(ScaleMatrix4(2, 3, 0.5), shear);
  m = MultiplyMatrix4(m, rx);
  m = MultiplyMatrix4(m, ry);
  // RotateZMatrix4 takes degrees, so the radian angle az is converted back before the call.
  m = MultiplyMatrix4(m, RotateZMatrix4(az / kDegree));
  m = MultiplyMatrix4(m, TranslateMatrix4(4, 5, 6));

  const MatrixDecomposition d = DecomposeMatrix4(m);
  EXPECT_NEAR(d.scale.x, 2, 1e-12);
  EXPECT_NEAR(d.scale.y, 3, 1e-12);
  EXPECT_NEAR(d.scale.z, 0.5, 1e-12);
  EXPECT_NEAR(d.shear.x, 0.25, 1e-12);
  EXPECT_NEAR(d.shear.y, 0, 1e-12);
  EXPECT_NEAR(d.shear.z, 0, 1e-12);
  EXPECT_NEAR(d.rotation.x, ax, 1e-12);
  EXPECT_NEAR(d.rotation.y, ay, 1e-12);
  EXPECT_NEAR(d.rotation.z, az, 1e-12);
  EXPECT_NEAR(d.position.z, 6, 1e-12);
}

TEST(MatrixDecompose4Test, ServedThroughTheMathSuite) {
  Host host;
  HostScope scope(host);
  minihost_test::AcquiredSuite<AEGP_MathSuite1> math(host, kAEGPMathSuite, kAEGPMathSuiteVersion1);
  const A_Matrix4 m = LayerToWorldMatrix(LayerTransform{{0, 0, 0}, {12, 34, 0}, {50, 400, 100}, 0.0});
  A_FloatPoint3 pos{}, scale{}, shear{}, rot{};
  ASSERT_EQ(math->AEGP_MatrixDecompose4(&m, &pos, &scale, &shear, &rot), A_Err_NONE);
  EXPECT_DOUBLE_EQ(pos.x, 12);
  EXPECT_DOUBLE_EQ(pos.y, 34);
  // 50 and 400 percent give factors 0.5 and 4.0. With no rotation, the test expects these exactly.
  EXPECT_DOUBLE_EQ(scale.x, 0.5);
  EXPECT_DOUBLE_EQ(scale.y, 4.0);

  // A null input matrix or a null output pointer is refused with A_Err_PARAMETER.
  EXPECT_EQ(math->AEGP_MatrixDecompose4(nullptr, &pos, &scale, &shear, &rot), A_Err_PARAMETER);
  EXPECT_EQ(math->AEGP_MatrixDecompose4(&m, &pos, nullptr, &shear, &rot), A_Err_PARAMETER);
  // The fault table makes the named call return the error given here, 9, in place of its service.
  host.faults().FailCall("AEGP_MatrixDecompose4", 9);
  EXPECT_EQ(math->AEGP_MatrixDecompose4(&m, &pos, &scale, &shear, &rot), 9);
}

} // namespace
} // namespace minihost
