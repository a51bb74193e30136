// Sums of bilinear samples along a row: whichever way a row is walked (a
// shift, a level row, a turned one), every column must add exactly what
// SampleBilinear gives at its source point, bit for bit, and the columns and
// rows passed over for want of coverage must be those that add nothing; the
// columns a row reports as walked must hold every one that adds something.
#include <cmath>
#include <random>
#include <vector>

#include "minihost/pixels/row_sampling.h"
#include "minihost/pixels/sampling.h"
#include "pixel_test_support.h"

namespace {

using minihost::AlphaMode;
using minihost::PremulPixel;
using pixel_test::Argb;
using pixel_test::PixelHostTest;
using pixel_test::TestWorld;

PF_FloatMatrix Affine(double m00, double m01, double m10, double m11, double m20, double m21) {
  return PF_FloatMatrix{{{m00, m01, 0}, {m10, m11, 0}, {m20, m21, 1}}};
}

TEST_F(PixelHostTest, EveryRowWalkAddsWhatSampleBilinearGivesBitForBit) {
  struct Case {
    const char* name;
    PF_FloatMatrix dst_to_src;
    bool crosses = true; // the rows cross the source
  };
  const double turn = 0.3;
  const Case cases[] = {
      {"shifted by whole pixels", Affine(1, 0, 0, 1, -4, 3)},
      {"shifted by fractions", Affine(1, 0, 0, 1, -3.25, 2.6)},
      {"shifted across the left edge", Affine(1, 0, 0, 1, 9.5, -0.75)},
      // Column 15's source x, 16.5 + 2^-49, rounds to 16.5: its weights are
      // not those of the row's left, so it is not taken as a shift.
      {"shifted by a fraction that rounds away", Affine(1, 0, 0, 1, 10 + 0x1p-49, 0.5)},
      {"enlarged", Affine(0.45, 0, 0, 0.6, -1.3, 0.2)},
      {"shrunk", Affine(2.7, 0, 0, 1.9, -7.1, -3.3)},
      {"mirrored", Affine(-1.3, 0, 0, 1, 30.2, 0.5)},
      {"sheared along x", Affine(0.8, 0, 0.35, 1.1, -2.5, 0.25)},
      {"turned", Affine(std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 2.5, -4.75)},
      {"not a number", Affine(1, 0, 0, 1, std::nan(""), 0.5), false},
      {"past any double", Affine(1, 0, INFINITY, 1, -INFINITY, 0.5), false},
  };
  // A sparse source: empty rows, rows covered in part, a transparent gap.
  constexpr A_long kWidth = 23, kHeight = 17;
  TestWorld src(Worlds(), kWidth, kHeight);
  std::mt19937 random(19);
  for (A_long y = 0; y < kHeight; ++y) {
    if (y % 5 == 2) continue;
    const A_long first = A_long(random() % 8), last = kWidth - A_long(random() % 8);
    for (A_long x = first; x < last; ++x) {
      if (x % 7 == 3) continue;
      src.at(x, y) = Argb(int(random() % 256), int(random() % 256), int(random() % 256), int(random() % 256));
    }
  }
  const minihost::SourceCoverage coverage = minihost::CoverageOf(src.world());
  constexpr A_long kLeft = -9, kRight = 40;
  for (const AlphaMode alpha : {AlphaMode::kStraight, AlphaMode::kPremultiplied}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      int sampled = 0, differing = 0, unwalked_adding = 0, walked_outside = 0;
      for (A_long y = -6; y < 60; ++y) {
        // Sums from zero, and sums that already hold something (a row adds
        // to them; a difference in the last bits may hide in them).
        const bool seeded = y >= 27;
        const A_long row = seeded ? y - 33 : y;
        std::vector<PremulPixel> sums(kRight - kLeft), expected(kRight - kLeft);
        for (std::size_t i = 0; seeded && i < sums.size(); ++i)
          sums[i] = expected[i] = PremulPixel{float(i), 0.5f, 0, 2};
        const minihost::ColumnSpan walked =
            minihost::AccumulateAffineRow(src.world(), coverage, alpha, c.dst_to_src, row, kLeft, kRight, sums.data());
        walked_outside += walked.first < walked.last && (walked.first < kLeft || walked.last > kRight);
        const auto& m = c.dst_to_src.mat;
        const double u0 = (kLeft + 0.5) * m[0][0] + (row + 0.5) * m[1][0] + m[2][0];
        const double v0 = (kLeft + 0.5) * m[0][1] + (row + 0.5) * m[1][1] + m[2][1];
        for (A_long x = kLeft; x < kRight; ++x) {
          const double steps = x - kLeft;
          const PremulPixel p =
              minihost::SampleBilinear(src.world(), u0 + steps * m[0][0], v0 + steps * m[0][1], alpha);
          sampled += p.alpha > 0;
          const bool adds = p.alpha != 0 || p.red != 0 || p.green != 0 || p.blue != 0;
          unwalked_adding += adds && (x < walked.first || x >= walked.last);
          minihost::Accumulate(expected[std::size_t(x - kLeft)], p);
        }
        for (std::size_t i = 0; i < sums.size(); ++i) {
          const PremulPixel &a = sums[i], &b = expected[i];
          differing += a.alpha != b.alpha || a.red != b.red || a.green != b.green || a.blue != b.blue;
        }
      }
      if (c.crosses) {
        EXPECT_GT(sampled, 80) << "the rows cross the source";
      } else {
        EXPECT_EQ(sampled, 0);
      }
      EXPECT_EQ(differing, 0);
      EXPECT_EQ(walked_outside, 0) << "the columns walked lie inside the row";
      EXPECT_EQ(unwalked_adding, 0) << "a column that adds something lies outside the columns walked";
    }
  }
}

} // namespace
