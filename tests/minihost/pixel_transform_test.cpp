// transform_world: matrices, sampling, the touched box, clipping and motion
// blur.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "minihost/pixels/matrix.h"
#include "minihost/pixels/pixel_state.h"
#include "minihost/pixels/sampling.h"
#include "minihost/pixels/transform.h"
#include "pixel_test_support.h"

namespace {

using minihost::Point2;
using pixel_test::Argb;
using pixel_test::PixelHostTest;
using pixel_test::Same;
using pixel_test::TestWorld;
using pixel_test::Translation;

// Scales about the origin, the world's top-left corner. A point is a row vector times the matrix,
// so x' = x·m00 + y·m10 + m20, and row 2 holds the translation.
PF_FloatMatrix Scaling(double sx, double sy) { return PF_FloatMatrix{{{sx, 0, 0}, {0, sy, 0}, {0, 0, 1}}}; }

// The point (x, y) turned by `degrees` about (cx, cy).
PF_FloatMatrix RotationAbout(double degrees, double cx, double cy) {
  // The translation row is chosen so that (cx, cy) maps to itself. For example, at 90° about (5,
  // 9), c = 0 and s = 1, which gives (14, 4). Then (5, 9) maps to (5·0 − 9 + 14, 5 + 0 + 4) = (5,
  // 9). The +x axis turns toward +y.
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  return PF_FloatMatrix{{{c, s, 0}, {-s, c, 0}, {cx - c * cx + s * cy, cy - s * cx - c * cy, 1}}};
}

// Default mode for the Transform helper below: in front, seed 0, opacity 255, and rgb_only false,
// so alpha is composited too.
const PF_CompositeMode kInFront{PF_Xfer_IN_FRONT, 0, 255, false, 0};

TEST(PixelMatrix, InverseUndoesTheMatrixAndSingularMatricesHaveNone) {
  // The last matrix has non-zero third-column terms, so the round trip also covers a matrix that
  // is not affine.
  const PF_FloatMatrix invertible[] = {Translation(3, -7), Scaling(2, 0.25), RotationAbout(30, 5, 9),
                                       PF_FloatMatrix{{{1, 0.2, 0.001}, {0.3, 2, 0.002}, {4, 5, 1}}}};
  for (const PF_FloatMatrix& m : invertible) {
    PF_FloatMatrix inverse;
    // Mapping forward and then through the inverse must return each point within 1e-9.
    ASSERT_TRUE(minihost::InvertMatrix(m, &inverse));
    for (const Point2 p : {Point2{0, 0}, Point2{10, -3}, Point2{-4.5, 8.25}}) {
      Point2 there, back;
      ASSERT_TRUE(minihost::MapPoint(m, p.x, p.y, &there));
      ASSERT_TRUE(minihost::MapPoint(inverse, there.x, there.y, &back));
      EXPECT_NEAR(back.x, p.x, 1e-9);
      EXPECT_NEAR(back.y, p.y, 1e-9);
    }
  }
  // Starts defined so the failing calls have somewhere to write. What they leave in it is not
  // checked.
  PF_FloatMatrix unused = minihost::IdentityMatrix();
  EXPECT_FALSE(minihost::InvertMatrix(Scaling(0, 1), &unused));
  // Row 1 is twice row 0, so the determinant is zero. The NaN case below must also be refused, not
  // inverted into NaNs.
  EXPECT_FALSE(minihost::InvertMatrix(PF_FloatMatrix{{{1, 2, 0}, {2, 4, 0}, {0, 0, 1}}}, &unused));
  EXPECT_FALSE(minihost::InvertMatrix(Scaling(NAN, 1), &unused));
}

TEST(PixelMatrix, PathThroughSeveralMatricesSharesTEqually) {
  // Three matrices make two segments, each taking half of t. So t = 0.25 lies halfway along the
  // first segment at (5, 0), and t = 0.75 lies halfway along the second at (10, 15).
  const PF_FloatMatrix path[] = {Translation(0, 0), Translation(10, 0), Translation(10, 30)};
  struct Case {
    double t, x, y;
  };
  for (const Case c : {Case{0, 0, 0}, Case{0.25, 5, 0}, Case{0.5, 10, 0}, Case{0.75, 10, 15}, Case{1, 10, 30}}) {
    Point2 p;
    ASSERT_TRUE(minihost::MapPoint(minihost::MatrixAlongPath(path, c.t), 0, 0, &p));
    EXPECT_NEAR(p.x, c.x, 1e-12) << c.t;
    EXPECT_NEAR(p.y, c.y, 1e-12) << c.t;
  }
}

TEST(PixelBilinearSample, TakesPixelCentresExactlyAndFadesToTransparentBeyondTheEdge) {
  // Two pixels: opaque red, then half-transparent blue, held in straight or
  // in premultiplied colour; both give the same samples.
  struct Held {
    minihost::AlphaMode mode;
    PF_Pixel8 pixels[2];
  };
  // In the premultiplied world, blue 128 at alpha 128 is the same colour as straight blue 255 at
  // alpha 128. So both rows must give identical premultiplied samples.
  const Held kHeld[] = {{minihost::AlphaMode::kStraight, {Argb(255, 255, 0, 0), Argb(128, 0, 0, 255)}},
                        {minihost::AlphaMode::kPremultiplied, {Argb(255, 255, 0, 0), Argb(128, 0, 0, 128)}}};
  struct Case {
    double u;
    float alpha, red, blue; // premultiplied
  };
  // Pixel centres sit at 0.5 and 1.5. At u = 1.0 each pixel weighs one half: alpha (255 + 128) / 2
  // = 191.5, red 255 / 2 = 127.5, blue 128 / 2 = 64. At u = 2.25 the second centre is 0.75 away,
  // so its weight is 0.25 and alpha is 128 · 0.25 = 32.
  const Case cases[] = {
      {0.5, 255, 255, 0},        // centre of the first pixel
      {1.5, 128, 0, 128},        // centre of the second
      {1.0, 191.5f, 127.5f, 64}, // half way, mixed premultiplied
      {0.0, 127.5f, 127.5f, 0},  // the left edge: half weight on nothing
      {2.25, 32, 0, 32},         // a quarter pixel beyond the right edge
      {-0.5, 0, 0, 0},           // a whole pixel out
  };
  for (const Held& held : kHeld) {
    // The world borrows the two-pixel array. Its rowbytes is 8 bytes, which is two 4-byte pixels.
    PF_EffectWorld world{};
    world.data = const_cast<PF_Pixel8*>(held.pixels);
    world.width = 2;
    world.height = 1;
    world.rowbytes = sizeof(held.pixels);
    const bool straight = held.mode == minihost::AlphaMode::kStraight;
    for (const Case& c : cases) {
      // v = 0.5 is the centre of the only row, so only the horizontal weights vary.
      const minihost::PremulPixel p = minihost::SampleBilinear(world, c.u, 0.5, held.mode);
      EXPECT_NEAR(p.alpha, c.alpha, 1e-3) << c.u << (straight ? " straight" : " premultiplied");
      EXPECT_NEAR(p.red, c.red, 1e-3) << c.u << (straight ? " straight" : " premultiplied");
      EXPECT_NEAR(p.blue, c.blue, 1e-3) << c.u << (straight ? " straight" : " premultiplied");
    }
  }
}

// The counts are for a 10 × 10 source. Each agrees with one more than the longest corner travel
// rounded up: 20 gives 21, 0.3 gives 2, 14.1 gives 16, and 8 + 8 along the path there and back
// gives 17. A single matrix, or no travel, gives 1, and 1000 is capped.
TEST(PixelMotionSamples, FollowTheLongestCornerTravel) {
  const PF_FloatMatrix still[] = {Translation(5, 5), Translation(5, 5)};
  const PF_FloatMatrix twenty[] = {Translation(50, 20), Translation(70, 20)};
  const PF_FloatMatrix tiny[] = {Translation(0, 0), Translation(0.3, 0)};
  const PF_FloatMatrix far[] = {Translation(0, 0), Translation(1000, 0)};
  const PF_FloatMatrix grow[] = {Scaling(1, 1), Scaling(2, 2)}; // corner (10, 10) travels 14.1
  const PF_FloatMatrix there_and_back[] = {Translation(0, 0), Translation(8, 0), Translation(0, 0)};
  // A span of one matrix is no motion at all, so it gets one sample.
  EXPECT_EQ(minihost::MotionSampleCount(std::span(twenty, 1), 10, 10), 1);
  EXPECT_EQ(minihost::MotionSampleCount(still, 10, 10), 1);
  EXPECT_EQ(minihost::MotionSampleCount(twenty, 10, 10), 21);
  EXPECT_EQ(minihost::MotionSampleCount(tiny, 10, 10), 2);
  EXPECT_EQ(minihost::MotionSampleCount(far, 10, 10), minihost::kMaxMotionSamples);
  EXPECT_EQ(minihost::MotionSampleCount(grow, 10, 10), 16);
  EXPECT_EQ(minihost::MotionSampleCount(there_and_back, 10, 10), 17);
}

TEST(PixelTouchedBox, HoldsTheDestinationPixelsTheSourceCanReach) {
  struct Case {
    const char* what;
    PF_FloatMatrix m;
    PF_Rect expected;
  };
  // Each expected box holds the pixels whose centre lies strictly inside the source rectangle,
  // grown by half a source pixel and mapped. At scale 2 that rectangle is −1..21, so pixel −1
  // (centre −0.5) is in. At an integer shift, pixel 99's centre lies on the edge and is out.
  const Case cases[] = {
      {"integer translation", Translation(100, 50), {100, 50, 110, 60}},
      {"half pixel translation", Translation(0.5, 0), {0, 0, 11, 10}},
      {"twice the size", Scaling(2, 2), {-1, -1, 21, 21}},
      {"half the size", Scaling(0.5, 0.5), {0, 0, 5, 5}},
  };
  for (const Case& c : cases) {
    PF_Rect box{};
    ASSERT_TRUE(minihost::TouchedBox(c.m, 10, 10, &box)) << c.what;
    EXPECT_EQ(box.left, c.expected.left) << c.what;
    EXPECT_EQ(box.top, c.expected.top) << c.what;
    EXPECT_EQ(box.right, c.expected.right) << c.what;
    EXPECT_EQ(box.bottom, c.expected.bottom) << c.what;
  }
}

class TransformWorldTest : public PixelHostTest {
 protected:
  // Takes the matrices by value so a braced list can be passed. The mask is null, and dest_rect is
  // optional.
  PF_Err Transform(const PF_EffectWorld& src, std::vector<PF_FloatMatrix> matrices, bool src2dst, PF_EffectWorld& dst,
                   const PF_Rect* dest_rect = nullptr, const PF_CompositeMode& mode = kInFront) {
    return host.utils().transform_world(host.effect_ref(), PF_Quality_HI, PF_MF_Alpha_STRAIGHT, PF_Field_FRAME, &src,
                                        &mode, nullptr, matrices.data(), A_long(matrices.size()), src2dst, dest_rect,
                                        &dst);
  }
  // A running counter kept across calls, so tests compare differences rather than absolute values.
  long long Visited() { return host.State<minihost::PixelState>().transform_pixels_visited; }
};

TEST_F(TransformWorldTest, IdentityCopiesEveryPixel) {
  TestWorld src(Worlds(), 13, 9);
  TestWorld dst(Worlds(), 13, 9);
  std::mt19937 random(11);
  for (A_long y = 0; y < 9; ++y) {
    for (A_long x = 0; x < 13; ++x) {
      // Mixes transparent, opaque and partly covered pixels, cycling with x + y.
      const int alpha = (x + y) % 4 == 0 ? 0 : (x + y) % 4 == 1 ? 255 : int(random() % 256);
      src.at(x, y) = Argb(alpha, random() & 255, random() & 255, random() & 255);
    }
  }
  ASSERT_EQ(Transform(src.world(), {minihost::IdentityMatrix()}, true, dst.world()), PF_Err_NONE);
  int off = 0;
  for (A_long y = 0; y < 9; ++y) {
    for (A_long x = 0; x < 13; ++x) {
      const PF_Pixel8 s = src.at(x, y), d = dst.at(x, y);
      // A transparent source must come out all zero, dropping its colour. Other pixels may drift
      // by one step from the straight/premultiplied round trip.
      if (s.alpha == 0) {
        off += !Same(d, Argb(0, 0, 0, 0));
      } else {
        off += std::abs(s.alpha - d.alpha) > 1 || std::abs(s.red - d.red) > 1 || std::abs(s.green - d.green) > 1 ||
               std::abs(s.blue - d.blue) > 1;
      }
    }
  }
  EXPECT_EQ(off, 0);
}

TEST_F(TransformWorldTest, IntegerTranslationMovesPixelsInFrontOfTheDestination) {
  TestWorld src(Worlds(), 6, 4);
  TestWorld dst(Worlds(), 20, 12);
  for (A_long y = 0; y < 4; ++y) {
    for (A_long x = 0; x < 6; ++x) src.at(x, y) = Argb(255, 40 * x, 60 * y, 7);
  }
  const PF_Pixel8 background = Argb(255, 0, 0, 80);
  dst.FillWith(background);
  // An opaque source at a whole-pixel shift lands unfiltered, so in-front equals the source
  // exactly inside and the background elsewhere.
  ASSERT_EQ(Transform(src.world(), {Translation(5, 3)}, true, dst.world()), PF_Err_NONE);
  int wrong = 0;
  for (A_long y = 0; y < 12; ++y) {
    for (A_long x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 11 && y >= 3 && y < 7;
      wrong += !Same(dst.at(x, y), inside ? src.at(x - 5, y - 3) : background);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(TransformWorldTest, ScalingInterpolatesAndTheInverseMatrixGivesTheSameResult) {
  TestWorld src(Worlds(), 10, 10);
  for (A_long y = 0; y < 10; ++y) {
    for (A_long x = 0; x < 10; ++x) src.at(x, y) = Argb(255, 20 * x + 10, 0, 0);
  }
  TestWorld forward(Worlds(), 24, 24);
  TestWorld inverse(Worlds(), 24, 24);
  ASSERT_EQ(Transform(src.world(), {Scaling(2, 2)}, true, forward.world()), PF_Err_NONE);
  // With src2dst false the matrix maps destination to source. Scale 0.5 that way is the same map
  // as scale 2 forward, and the result must match it bit for bit.
  ASSERT_EQ(Transform(src.world(), {Scaling(0.5, 0.5)}, false, inverse.world()), PF_Err_NONE);

  // Inside, linear interpolation of red = 20 x + 10 at x = (X + 0.5) / 2 - 0.5.
  int wrong = 0;
  // Columns 0 and 19 fall in the faded edge, so only 1..18 are checked. For example, X = 18 maps
  // to source 8.75, and red is 20·8.75 + 10 = 185 = 10·18 + 5.
  for (A_long y = 1; y < 19; ++y) {
    for (A_long x = 1; x < 19; ++x) wrong += !Same(forward.at(x, y), Argb(255, 10 * x + 5, 0, 0));
  }
  EXPECT_EQ(wrong, 0);
  // The edge fades: pixel 19's centre maps a quarter pixel inside the last source
  // column, pixel 20's a quarter pixel beyond it, pixel 21's nothing.
  EXPECT_EQ(forward.at(19, 10).alpha, 191);
  // The last column's weight is 0.75 at pixel 19 and 0.25 at pixel 20: 0.75·255 = 191.25 rounds to
  // 191, and 0.25·255 = 63.75 rounds to 64.
  EXPECT_EQ(forward.at(20, 10).alpha, 64);
  EXPECT_EQ(forward.at(21, 10).alpha, 0);
  // 190 = 20·9 + 10, the last column's red. Only that column contributes here, so unpremultiplying
  // returns it whole.
  EXPECT_EQ(forward.at(20, 10).red, 190) << "the fringe keeps its colour";

  int different = 0;
  for (A_long y = 0; y < 24; ++y) {
    for (A_long x = 0; x < 24; ++x) different += !Same(forward.at(x, y), inverse.at(x, y));
  }
  EXPECT_EQ(different, 0);
}

TEST_F(TransformWorldTest, VisitsOnlyTheTouchedBoxInsideTheDestinationRectangle) {
  TestWorld src(Worlds(), 10, 10);
  src.FillWith(Argb(255, 255, 255, 255));
  struct Case {
    const char* what;
    bool with_rect;
    PF_Rect rect;
    PF_Rect changed;
  };
  // The translated box is 100..110 × 50..60. Clipped by 105..400 × 0..55, it leaves 5 × 5 = 25
  // pixels. A rectangle that misses it leaves none, and nothing may even be visited.
  const Case cases[] = {
      {"whole destination", false, {}, {100, 50, 110, 60}},
      {"clipped by the rectangle", true, {105, 0, 400, 55}, {105, 50, 110, 55}},
      {"rectangle elsewhere", true, {0, 0, 50, 50}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TestWorld dst(Worlds(), 400, 300);
    const long long before = Visited();
    ASSERT_EQ(Transform(src.world(), {Translation(100, 50)}, true, dst.world(), c.with_rect ? &c.rect : nullptr),
              PF_Err_NONE);
    const long long area = (long long)(c.changed.right - c.changed.left) * (c.changed.bottom - c.changed.top);
    // Visited pixels must equal the changed area exactly, so the work is bounded by box ∩
    // rectangle and not the 400 × 300 destination.
    EXPECT_EQ(Visited() - before, area) << c.what;
    long changed_inside = 0, changed_outside = 0;
    for (A_long y = 0; y < 300; ++y) {
      for (A_long x = 0; x < 400; ++x) {
        const bool inside = x >= c.changed.left && x < c.changed.right && y >= c.changed.top && y < c.changed.bottom;
        (inside ? changed_inside : changed_outside) += dst.at(x, y).alpha != 0;
      }
    }
    EXPECT_EQ(changed_inside, area) << c.what;
    EXPECT_EQ(changed_outside, 0) << c.what;
  }
}

// Where no sub-sample brings any source, a copy leaves a transparent pixel
// and a pixel in front or behind leaves the destination as it was: a streak
// of one source pixel on a grey destination, the copy clearing the whole
// box the source's placements touch.
TEST_F(TransformWorldTest, ACopyClearsTheTouchedBoxWhereOtherModesKeepTheDestination) {
  TestWorld src(Worlds(), 8, 6);
  src.at(2, 3) = Argb(255, 200, 40, 10);
  const PF_Pixel8 grey = Argb(128, 90, 90, 90); // half covered, so behind shows too
  struct Case {
    PF_TransferMode mode;
    bool clears;
  };
  // SCOPED_TRACE prints the mode's enum value. Each case gets a fresh grey destination.
  for (const Case& c : {Case{PF_Xfer_COPY, true}, Case{PF_Xfer_IN_FRONT, false}, Case{PF_Xfer_BEHIND, false}}) {
    SCOPED_TRACE(c.mode);
    TestWorld dst(Worlds(), 60, 30);
    dst.FillWith(grey);
    const PF_CompositeMode mode{c.mode, 0, 255, false, 0};
    ASSERT_EQ(
        Transform(src.world(), {Translation(10.5, 5.25), Translation(30.5, 5.25)}, true, dst.world(), nullptr, mode),
        PF_Err_NONE);
    // The box the two placements of the 8 x 6 source touch, and the streak.
    int cleared = 0, kept = 0, streak = 0;
    for (A_long y = 0; y < 30; ++y) {
      for (A_long x = 0; x < 60; ++x) {
        const PF_Pixel8 p = dst.at(x, y);
        // Both placements of the 8 × 6 source, at x 10.5..18.5 and 30.5..38.5 and y 5.25..11.25,
        // grown by half a pixel, give the box 10..39 × 5..12: 29 × 7 pixels.
        const bool in_box = x >= 10 && x < 39 && y >= 5 && y < 12;
        // Source pixel (2, 3) sweeps x 12.5..33.5, which covers columns 12..33. Its centre row
        // 8.75 puts weight on rows 8 and 9. That is 2 × 22 = 44 pixels.
        const bool in_streak = y >= 8 && y <= 9 && x >= 12 && x <= 33;
        if (in_streak) {
          // The streak region is a bound: at least 31 of its 44 pixels must carry source.
          streak += !Same(p, grey) && p.alpha != 0;
        } else if (in_box && c.clears) {
          cleared += p.alpha == 0;
        } else {
          kept += Same(p, grey);
        }
      }
    }
    EXPECT_GT(streak, 30) << "the pixel leaves a streak";
    if (c.clears) {
      EXPECT_EQ(cleared, 29 * 7 - 2 * 22) << "every pixel of the box without source is cleared";
    }
    // For a copy, every pixel outside the 203-pixel box stays grey. For the other modes, every
    // pixel outside the 44-pixel streak region stays grey.
    EXPECT_EQ(kept, 60 * 30 - (c.clears ? 29 * 7 : 2 * 22)) << "every other pixel keeps the destination";
  }
}

TEST_F(TransformWorldTest, TwoMatricesLeaveAStreakThatKeepsTheCoverage) {
  TestWorld src(Worlds(), 4, 4);
  TestWorld dst(Worlds(), 120, 40);
  src.FillWith(Argb(255, 255, 255, 255));
  // The order of the matrices does not matter: both are ends of the path.
  ASSERT_EQ(Transform(src.world(), {Translation(70, 20), Translation(50, 20)}, true, dst.world()), PF_Err_NONE);

  // Column sums of alpha locate the horizontal extent of the streak.
  std::vector<long> column_sums(120, 0);
  long total = 0, outside_rows = 0;
  for (A_long y = 0; y < 40; ++y) {
    for (A_long x = 0; x < 120; ++x) {
      column_sums[std::size_t(x)] += dst.at(x, y).alpha;
      total += dst.at(x, y).alpha;
      outside_rows += (y < 20 || y >= 24) ? dst.at(x, y).alpha : 0;
    }
  }
  // The 16 opaque pixels only spread, so the total alpha is kept, within 3% for 8-bit rounding of
  // the spread pixels.
  EXPECT_NEAR(total, 16 * 255, 16 * 255 * 0.03);
  EXPECT_EQ(outside_rows, 0) << "no vertical motion, no vertical spread";
  long first = -1, last = -1;
  for (long x = 0; x < 120; ++x) {
    if (column_sums[std::size_t(x)] == 0) continue;
    if (first < 0) first = x;
    last = x;
  }
  // 50 is the left placement's first column and 73 = 70 + 3 is the right placement's last column.
  // Whole-pixel placements leave no fringe beyond them.
  EXPECT_EQ(first, 50);
  EXPECT_EQ(last, 73);
  // In the middle of the streak 4 of the 21 sub-samples cover each pixel.
  for (A_long x = 54; x < 70; ++x) EXPECT_NEAR(dst.at(x, 21).alpha, 255.0 * 4 / 21, 3) << x;
}

// Only the parts of the source with coverage are resampled. A pixel's streak
// must come out the same whether the rest of the source is empty or holds
// far-off pixels (in its row and in another) that widen what is resampled:
// a column or row passed over that should not be shows as a difference.
TEST_F(TransformWorldTest, AStreakIsTheSameWhateverElseTheSourceCovers) {
  struct Case {
    const char* name;
    A_long x, y; // the pixel
    std::vector<PF_FloatMatrix> matrices;
  };
  const Case cases[] = {
      {"shifted by fractions", 20, 6, {Translation(10.25, 3.5), Translation(17.75, 3.5)}},
      {"shifted at the left edge", 0, 6, {Translation(3.5, 2.25), Translation(-2.5, 2.25)}},
      {"shifted at the right edge", 39, 6, {Translation(-4.25, 1.5), Translation(-9.75, 1.5)}},
      {"moved down as well", 20, 0, {Translation(5.5, 1.25), Translation(9.5, 4.75)}},
      {"scaled", 20, 6, {Scaling(1.2, 1.1), Scaling(1.5, 1.3)}},
      {"turned", 20, 6, {RotationAbout(5, 10, 20), RotationAbout(25, 10, 20)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld alone_src(Worlds(), 40, 24), crowded_src(Worlds(), 40, 24);
    const PF_Pixel8 pixel = Argb(200, 250, 120, 30);
    alone_src.at(c.x, c.y) = pixel;
    crowded_src.at(c.x, c.y) = pixel;
    // Far enough that their streaks never reach the pixel's.
    const A_long far_x = c.x < 20 ? 39 : 0;
    crowded_src.at(far_x, c.y) = Argb(255, 10, 200, 90);
    crowded_src.at(far_x, 23) = Argb(255, 10, 200, 90);

    TestWorld alone(Worlds(), 60, 40), crowded(Worlds(), 60, 40);
    ASSERT_EQ(Transform(alone_src.world(), c.matrices, true, alone.world()), PF_Err_NONE);
    ASSERT_EQ(Transform(crowded_src.world(), c.matrices, true, crowded.world()), PF_Err_NONE);
    int covered = 0, differing = 0;
    for (A_long y = 0; y < 40; ++y) {
      for (A_long x = 0; x < 60; ++x) {
        // Only pixels the lone pixel covers are compared, so the far streaks never count as
        // differences.
        if (alone.at(x, y).alpha == 0) continue;
        ++covered;
        if (!Same(alone.at(x, y), crowded.at(x, y))) ++differing;
      }
    }
    EXPECT_GT(covered, 4) << "the pixel leaves a streak";
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(TransformWorldTest, RotationKeepsTheCoverage) {
  TestWorld src(Worlds(), 20, 20);
  TestWorld placed(Worlds(), 60, 60);
  src.FillWith(Argb(255, 0, 255, 0));
  // Turned about its centre, then moved by (20, 20).
  PF_FloatMatrix turn_then_move = RotationAbout(30, 10, 10);
  // RotationAbout keeps (10, 10) fixed, so after the shift the source centre sits at (30, 30).
  // That is why pixel (30, 30) must be opaque.
  turn_then_move.mat[2][0] += 20;
  turn_then_move.mat[2][1] += 20;
  ASSERT_EQ(Transform(src.world(), {turn_then_move}, true, placed.world()), PF_Err_NONE);
  long total = 0, green_off = 0;
  for (A_long y = 0; y < 60; ++y) {
    for (A_long x = 0; x < 60; ++x) {
      total += placed.at(x, y).alpha;
      green_off += placed.at(x, y).alpha != 0 && placed.at(x, y).green != 255;
    }
  }
  // Rotation keeps area, so the 400 opaque pixels keep their total alpha within 1%.
  EXPECT_NEAR(total, 400 * 255, 400 * 255 * 0.01);
  // A covered pixel must stay pure green. Only green pixels and transparency are mixed, so
  // unpremultiplying returns green 255 exactly.
  EXPECT_EQ(green_off, 0) << "edges keep their colour, no dark fringe";
  EXPECT_EQ(placed.at(30, 30).alpha, 255);
}

TEST_F(TransformWorldTest, SuiteUtilityAndHostFunctionsComposeTheSameWay) {
  TestWorld src(Worlds(), 12, 7);
  for (A_long y = 0; y < 7; ++y) {
    for (A_long x = 0; x < 12; ++x) src.at(x, y) = Argb(50 + 15 * x, 200, 20 * y, 90);
  }
  PF_FloatMatrix m = RotationAbout(-17, 6, 3);
  m.mat[2][0] += 9.3;
  m.mat[2][1] += 4.6;
  const PF_CompositeMode half{PF_Xfer_IN_FRONT, 0, 128, false, 0};
  TestWorld by_utils(Worlds(), 32, 20), by_suite(Worlds(), 32, 20), by_host(Worlds(), 32, 20);
  for (TestWorld* w : {&by_utils, &by_suite, &by_host}) w->FillWith(Argb(255, 10, 10, 200));

  ASSERT_EQ(Transform(src.world(), {m}, true, by_utils.world(), nullptr, half), PF_Err_NONE);
  // Qualified because TransformWorldTest::Transform hides the base class's suite accessor of the
  // same name.
  ASSERT_EQ(
      PixelHostTest::Transform().transform_world(host.effect_ref(), PF_Quality_HI, PF_MF_Alpha_STRAIGHT, PF_Field_FRAME,
                                                 &src.world(), &half, nullptr, &m, 1, true, nullptr, &by_suite.world()),
      PF_Err_NONE);
  // All three routes are given the same source, matrix, in-front mode and opacity 128 over the
  // same opaque blue. They must agree bit for bit.
  ASSERT_EQ(minihost::CompositeWorldInFront(host, src.world(), m, 128, by_host.world()), PF_Err_NONE);

  int different = 0, changed = 0;
  for (A_long y = 0; y < 20; ++y) {
    for (A_long x = 0; x < 32; ++x) {
      different += !Same(by_utils.at(x, y), by_suite.at(x, y)) || !Same(by_utils.at(x, y), by_host.at(x, y));
      changed += !Same(by_utils.at(x, y), Argb(255, 10, 10, 200));
    }
  }
  EXPECT_EQ(different, 0);
  // More than 40 changed pixels shows the source actually landed, so the comparison is not between
  // three untouched worlds.
  EXPECT_GT(changed, 40);
}

TEST_F(TransformWorldTest, PerspectiveMatricesAreMappedPointByPoint) {
  TestWorld src(Worlds(), 16, 16);
  for (A_long y = 0; y < 16; ++y) {
    for (A_long x = 0; x < 16; ++x) src.at(x, y) = Argb(255, 15 * x, 15 * y, 128);
  }
  PF_FloatMatrix affine = RotationAbout(25, 8, 8);
  affine.mat[2][0] += 6;
  affine.mat[2][1] += 5;
  // The same map with a perspective term too small to move any pixel.
  PF_FloatMatrix perspective = affine;
  // w = x·1e-9 + 1 differs from 1 by at most about 1.6e-8 for x ≤ 16. That moves mapped points by
  // far less than a pixel, so the two results may differ only by rounding, within one step.
  perspective.mat[0][2] = 1e-9;
  TestWorld by_affine(Worlds(), 32, 32), by_perspective(Worlds(), 32, 32);
  ASSERT_EQ(Transform(src.world(), {affine}, true, by_affine.world()), PF_Err_NONE);
  ASSERT_EQ(Transform(src.world(), {perspective}, true, by_perspective.world()), PF_Err_NONE);
  int different = 0, drawn = 0;
  for (A_long y = 0; y < 32; ++y) {
    for (A_long x = 0; x < 32; ++x) {
      const PF_Pixel8 a = by_affine.at(x, y), p = by_perspective.at(x, y);
      different += std::abs(a.alpha - p.alpha) > 1 || std::abs(a.red - p.red) > 1 || std::abs(a.green - p.green) > 1;
      drawn += a.alpha != 0;
    }
  }
  EXPECT_EQ(different, 0);
  // The source has 16 × 16 = 256 pixels. A turned copy with its faded edges must draw more than
  // that.
  EXPECT_GT(drawn, 256);
}

TEST_F(TransformWorldTest, SingularMatricesCompositeNothing) {
  TestWorld src(Worlds(), 8, 8);
  TestWorld dst(Worlds(), 16, 16);
  src.FillWith(Argb(255, 255, 0, 0));
  const long long before = Visited();
  // Zero scale collapses the source to a line either way: as source to destination, as destination
  // to source with src2dst false, or at both ends of a path. Each call succeeds but draws nothing.
  EXPECT_EQ(Transform(src.world(), {Scaling(0, 1)}, true, dst.world()), PF_Err_NONE);
  EXPECT_EQ(Transform(src.world(), {Scaling(1, 0)}, false, dst.world()), PF_Err_NONE);
  EXPECT_EQ(Transform(src.world(), {Scaling(0, 0), Scaling(0, 0)}, true, dst.world()), PF_Err_NONE);
  // No pixel may even be visited for a singular map.
  EXPECT_EQ(Visited(), before);
  long touched = 0;
  for (A_long y = 0; y < 16; ++y) {
    for (A_long x = 0; x < 16; ++x) touched += dst.at(x, y).alpha != 0;
  }
  EXPECT_EQ(touched, 0);
}

TEST_F(TransformWorldTest, RefusesWhatItCannotCompose) {
  TestWorld world(Worlds(), 4, 4);
  const PF_FloatMatrix m = minihost::IdentityMatrix();
  const PF_CompositeMode dissolve{PF_Xfer_DISSOLVE, 0, 255, false, 0};
  PF_EffectWorld empty{};
  auto call = [&](const PF_EffectWorld* src, const PF_CompositeMode* mode, const PF_FloatMatrix* matrices, A_long n,
                  PF_EffectWorld* dst) {
    return host.utils().transform_world(host.effect_ref(), PF_Quality_HI, PF_MF_Alpha_STRAIGHT, PF_Field_FRAME, src,
                                        mode, nullptr, matrices, n, true, nullptr, dst);
  };
  // Dissolve is refused, as are a null mode, null matrices, a zero count, an empty source world
  // and a null destination. Each gives PF_Err_BAD_CALLBACK_PARAM.
  EXPECT_EQ(call(&world.world(), &dissolve, &m, 1, &world.world()), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(call(&world.world(), nullptr, &m, 1, &world.world()), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(call(&world.world(), &kInFront, nullptr, 1, &world.world()), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(call(&world.world(), &kInFront, &m, 0, &world.world()), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(call(&empty, &kInFront, &m, 1, &world.world()), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(call(&world.world(), &kInFront, &m, 1, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  // Valid arguments then hit the injected fault, and its error is returned unchanged.
  host.faults().FailCall("transform_world", PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(call(&world.world(), &kInFront, &m, 1, &world.world()), PF_Err_OUT_OF_MEMORY);
}

} // namespace
