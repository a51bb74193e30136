// Eased keyframes: the Bézier solve, segment values worked out by hand, the
// speeds at the keys, holds, linear sides beside eased ones, and points that
// ease along their straight path.
#include "minihost/keyframe_ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "minihost/animated.h"
#include "minihost/project.h"

namespace minihost {
namespace {

constexpr double kThird = 100.0 / 3.0; // percent

// Two facts make the hand values below easy to work out:
// - With both influences at a third, the inner time controls sit at 1/3 and
//   2/3 of the span, and the time polynomial is the identity: u = x.
// - With both influences at 100 %, x(u) = 3u(1-u)^2 + u^3 = ((2u-1)^3 + 1)/2,
//   so u = (cbrt(2x-1) + 1)/2.
double FullInfluenceParameter(double x) { return (std::cbrt(2.0 * x - 1.0) + 1.0) / 2.0; }

// The time coordinate of the curve with inner controls p1, p2, written out
// here independently of the code under test.
double TimeAt(double p1, double p2, double u) {
  return 3.0 * p1 * u * (1 - u) * (1 - u) + 3.0 * p2 * u * u * (1 - u) + u * u * u;
}

TEST(KeyframeEaseTest, SolverFindsTheParameterOfATime) {
  for (double x : {0.0, 1e-12, 0.1, 0.25, 0.5, 0.75, 0.999999, 1.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(SolveMonotoneBezier(1.0 / 3.0, 2.0 / 3.0, x, 1e-12), x, 1e-12);
    // Both influences 100 %: the slope is 0 at u = 0.5, where Newton alone stalls.
    EXPECT_NEAR(SolveMonotoneBezier(1.0, 0.0, x, 1e-13), FullInfluenceParameter(x), 1e-6);
    EXPECT_NEAR(TimeAt(1.0, 0.0, SolveMonotoneBezier(1.0, 0.0, x, 1e-13)), x, 1e-13);
    // The smallest influences (0.1 %): nearly straight but steep at the ends.
    EXPECT_NEAR(TimeAt(0.001, 0.999, SolveMonotoneBezier(0.001, 0.999, x, 1e-13)), x, 1e-13);
    // Lopsided: all pull on one side.
    EXPECT_NEAR(TimeAt(1.0, 1.0, SolveMonotoneBezier(1.0, 1.0, x, 1e-13)), x, 1e-13);
  }
}

TEST(KeyframeEaseTest, SegmentValuesWorkedOutByHand) {
  const TemporalEase rest_third{0.0, kThird};
  const TemporalEase rest_full{0.0, 100.0};
  struct Case {
    const char* name;
    CurveSegment segment;
    std::optional<TemporalEase> out;
    std::optional<TemporalEase> in;
    double seconds;
    double expected;
  };
  const Case cases[] = {
      // Symmetric eases meet halfway at half time.
      {"ease midpoint", {0, 0, 1, 100}, kEaseAtRest, kEaseAtRest, 0.5, 50.0},
      {"full pull midpoint", {0, 0, 1, 100}, rest_full, rest_full, 0.5, 50.0},
      // u = x = 0.25; value controls 0, 0, 100, 100:
      // 100 (3 u^2 (1-u) + u^3) = 100 (0.140625 + 0.015625) = 15.625.
      {"third at a quarter", {0, 0, 1, 100}, rest_third, rest_third, 0.25, 15.625},
      // Same curve stretched to 2 s, from 10 down to -90: 10 - 15.625.
      {"third, falling, 2 s", {4, 10, 6, -90}, rest_third, rest_third, 4.5, -5.625},
      // u = (cbrt(-0.5) + 1)/2 = 0.10314973700795; value 100 u^2 (3 - 2u).
      {"full pull at a quarter", {0, 0, 1, 100}, rest_full, rest_full, 0.25, 2.9724605511925177},
      // Key 0 linear: speed 100/s (the average), a third: value controls
      // 0, 100/3, 100, 100 at u = 0.5:
      // 3 (100/3) 0.125 + 3 (100) 0.125 + 100 (0.125) = 12.5 + 37.5 + 12.5.
      {"linear out, eased in", {0, 0, 1, 100}, std::nullopt, rest_third, 0.5, 62.5},
      // Mirrored: 100 - 62.5.
      {"eased out, linear in", {0, 0, 1, 100}, rest_third, std::nullopt, 0.5, 37.5},
      // Speeds that equal the average with a third are the straight line.
      {"average speeds", {0, 0, 2, 100}, TemporalEase{50, kThird}, TemporalEase{50, kThird}, 0.5, 25.0},
      // Equal values with speeds overshoot: controls 0, 0 + 30 (1/3), 0 - 30 (1/3), 0
      // = 0, 10, -10, 0 at u = 0.25: 3 (10) 0.140625 - 3 (10) 0.046875 = 2.8125.
      {"overshoot between equal values",
       {0, 0, 1, 0},
       TemporalEase{30, kThird},
       TemporalEase{30, kThird},
       0.25,
       2.8125},
      // Times outside the segment hold its ends.
      {"before", {0, 0, 1, 100}, kEaseAtRest, kEaseAtRest, -1.0, 0.0},
      {"after", {0, 0, 1, 100}, kEaseAtRest, kEaseAtRest, 2.0, 100.0},
      // A day-long segment still finds its midpoint.
      {"long segment", {-86400, 0, 86400, 100}, kEaseAtRest, kEaseAtRest, 0.0, 50.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EasedSegmentValue(c.segment, c.out, c.in, c.seconds), c.expected, 1e-7) << c.name;
  }
}

TEST(KeyframeEaseTest, KeysAreLeftAndReachedAtTheirSpeeds) {
  struct Case {
    CurveSegment segment;
    TemporalEase out;
    TemporalEase in;
  };
  const Case cases[] = {
      {{0, 0, 1, 100}, {200, 50}, {0, 50}},
      {{0, 100, 1, 0}, {-300, 20}, {-10, 90}}, // falling: speeds are signed
      {{2, 5, 2.5, 5}, {40, 5}, {-40, 100}},   // equal values, a short pull
  };
  constexpr double h = 1e-7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.speed);
    const CurveSegment& s = c.segment;
    const double leave = (EasedSegmentValue(s, c.out, c.in, s.t0 + h) - s.v0) / h;
    const double reach = (s.v1 - EasedSegmentValue(s, c.out, c.in, s.t1 - h)) / h;
    EXPECT_NEAR(leave, c.out.speed, std::fabs(c.out.speed) * 1e-3 + 1e-3);
    EXPECT_NEAR(reach, c.in.speed, std::fabs(c.in.speed) * 1e-3 + 1e-3);
  }
}

TEST(KeyframeEaseTest, AllLinearKeysGiveExactlyTheStraightLine) {
  Animated<double> plain;
  plain.keyframes = {{0.0, 1.0}, {0.7, 5.3}, {2.1, -4.9}};
  Animated<double> spelled_out = plain;
  spelled_out.interpolation = {KeyInterpolation{}, KeyInterpolation{}, KeyInterpolation{}};
  // Key 2 eases in: the segment from key 0 to key 1 is still the straight line.
  Animated<double> later_eased = plain;
  later_eased.interpolation = {KeyInterpolation{}, KeyInterpolation{}, KeyInterpolation{false, kEaseAtRest, {}}};
  for (double t = 0.0; t < 0.7; t += 0.01) {
    const double lerp = Lerp(1.0, 5.3, t / 0.7);
    EXPECT_EQ(plain.At(t), lerp) << t;
    EXPECT_EQ(spelled_out.At(t), lerp) << t;
    EXPECT_EQ(later_eased.At(t), lerp) << t;
  }
  EXPECT_NE(later_eased.At(1.4), plain.At(1.4));
}

TEST(KeyframeEaseTest, KeysSayHowTheirSegmentsRun) {
  Animated<double> a;
  a.keyframes = {{0.0, 0.0}, {1.0, 100.0}, {2.0, 0.0}, {3.0, 50.0}};
  // Key 0 holds; key 1 eases out and key 2 in at a third of their span; key 2
  // eases out, key 3 holds (its in side is linear).
  a.interpolation = {KeyInterpolation{true, {}, {}}, KeyInterpolation{false, {}, TemporalEase{0, kThird}},
                     KeyInterpolation{false, TemporalEase{0, kThird}, TemporalEase{0, kThird}},
                     KeyInterpolation{true, TemporalEase{1000, 100}, {}}};
  struct Case {
    double seconds;
    double expected;
  };
  const Case cases[] = {
      {0.0, 0.0},
      {0.999, 0.0}, // held
      {1.0, 100.0},
      {1.25, 100.0 - 15.625}, // at rest on both keys with a third, falling
      {1.5, 50.0},
      // At rest out of key 2; key 3's side is linear (50/s, a third): value
      // controls 0, 0, 50 - 50/3, 50 at u = x = 0.5 give
      // 3 (100/3) 0.125 + 50 (0.125) = 12.5 + 6.25.
      {2.5, 18.75},
      {3.0, 50.0},
      {4.0, 50.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(a.At(c.seconds), c.expected, 1e-9) << c.seconds;
}

TEST(KeyframeEaseTest, PointsEaseAlongTheirStraightPath) {
  // From (0, 0) to (30, 40): 50 pixels over 2 s.
  Animated<Vec3> point;
  point.keyframes = {{0.0, Vec3{0, 0, 0}}, {2.0, Vec3{30, 40, 0}}};
  point.interpolation = {KeyInterpolation{false, {}, TemporalEase{0, kThird}},
                         KeyInterpolation{false, TemporalEase{0, kThird}, {}}};
  // At 0.5 s (x = 0.25) the path is 15.625 % covered: 7.8125 pixels.
  const Vec3 quarter = point.At(0.5);
  EXPECT_NEAR(quarter[0], 30 * 0.15625, 1e-9);
  EXPECT_NEAR(quarter[1], 40 * 0.15625, 1e-9);
  EXPECT_EQ(quarter[2], 0.0);

  // Leaving at 100 pixels a second along the path: 60 across and 80 down.
  point.interpolation[0].out = TemporalEase{100, 50};
  constexpr double h = 1e-7;
  const Vec3 early = point.At(h);
  EXPECT_NEAR(early[0] / h, 60.0, 0.1);
  EXPECT_NEAR(early[1] / h, 80.0, 0.1);
}

TEST(KeyframeEaseTest, SingleNumbersEaseOverTheirValueAndColoursOverDistance) {
  // A slider held as {v}: a negative speed runs downwards, as the value falls.
  Animated<std::vector<double>> slider;
  slider.keyframes = {{0.0, {100.0}}, {1.0, {0.0}}};
  slider.interpolation = {KeyInterpolation{false, {}, TemporalEase{-300, 20}}};
  constexpr double h = 1e-7;
  EXPECT_NEAR((slider.At(h)[0] - 100.0) / h, -300.0, 0.5);

  // A colour {a, r, g, b} from (255, 0, 0, 0) to (255, 90, 120, 0): 150 apart;
  // at rest on both keys with a third, a quarter of the time covers 15.625 %.
  Animated<std::vector<double>> colour;
  colour.keyframes = {{0.0, {255, 0, 0, 0}}, {1.0, {255, 90, 120, 0}}};
  colour.interpolation = {KeyInterpolation{false, {}, TemporalEase{0, kThird}},
                          KeyInterpolation{false, TemporalEase{0, kThird}, {}}};
  const std::vector<double> v = colour.At(0.25);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[0], 255.0, 1e-9);
  EXPECT_NEAR(v[1], 90 * 0.15625, 1e-9);
  EXPECT_NEAR(v[2], 120 * 0.15625, 1e-9);
  EXPECT_NEAR(v[3], 0.0, 1e-9);
}

TEST(KeyframeEaseTest, DiscretePropertiesHoldWhateverTheirKeysSay) {
  Animated<std::vector<double>> popup;
  popup.hold = true;
  popup.keyframes = {{0.0, {1.0}}, {1.0, {3.0}}};
  popup.interpolation = {KeyInterpolation{false, kEaseAtRest, kEaseAtRest},
                         KeyInterpolation{false, kEaseAtRest, kEaseAtRest}};
  EXPECT_EQ(popup.At(0.99), std::vector<double>{1.0});
  EXPECT_EQ(popup.At(1.0), std::vector<double>{3.0});
}

TEST(KeyframeEaseTest, SettingAValueDropsKeysAndTheirInterpolation) {
  Animated<double> a;
  a.keyframes = {{0.0, 1.0}, {1.0, 2.0}};
  a.interpolation = {KeyInterpolation{true, {}, {}}};
  a.Set(7.0);
  EXPECT_TRUE(a.interpolation.empty());
  EXPECT_EQ(a.At(0.5), 7.0);
}

} // namespace
} // namespace minihost
