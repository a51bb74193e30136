// The host's fast blur: box kernels, one box pass, and the blur of a world.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "minihost/pixels/blur.h"
#include "pixel_test_support.h"

namespace {

using minihost::BoxKernel;
using pixel_test::Argb;
using pixel_test::PixelHostTest;
using pixel_test::TestWorld;

// Each variance, from tiny to large, must give a kernel whose variance (by BoxVariance) matches
// within a relative 1e-9, a tail in [0, 1), and weights summing to one.
TEST(PixelBoxKernel, HasTheAskedVarianceAndWeightsThatSumToOne) {
  for (double variance : {0.001, 0.3, 2.0 / 3.0, 1.0, 25.0 / 3.0, 40.0, 333.3}) {
    const BoxKernel k = minihost::BoxKernelForVariance(variance);
    EXPECT_NEAR(minihost::BoxVariance(k.reach, k.tail), variance, 1e-9 * variance) << variance;
    EXPECT_GE(k.tail, 0.0) << variance;
    EXPECT_LT(k.tail, 1.0) << variance;
    // The kernel has 2 * reach + 1 taps of full weight and two taps of tail weight, one at each
    // end, and scale must bring their total to one so a flat line stays flat.
    EXPECT_NEAR((2 * k.reach + 1 + 2 * k.tail) * k.scale, 1.0, 1e-12) << variance;
  }
  // A variance of zero must give a kernel of a single tap with no tail.
  const BoxKernel none = minihost::BoxKernelForVariance(0);
  EXPECT_EQ(none.reach, 0);
  EXPECT_EQ(none.tail, 0.0);
}

// The radius rises in steps of 0.25, and the effective reach, whole taps plus the fractional tail,
// must rise strictly each step and by less than half a pixel, so the blur never jumps as the
// radius is dragged.
TEST(PixelBoxKernel, GrowsSmoothlyWithTheRadius) {
  double previous = 0;
  for (double radius = 0.25; radius < 20; radius += 0.25) {
    const BoxKernel k = minihost::BoxKernelForRadius(radius);
    const double reach = k.reach + k.tail;
    EXPECT_GT(reach, previous) << radius;
    EXPECT_LT(reach - previous, 0.5) << radius;
    previous = reach;
  }
}

// The pass against a direct weighted sum, for random lines and kernels.
TEST(PixelBoxBlurPass, EqualsTheDirectWeightedSum) {
  // A fixed seed makes any failure repeat.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(0, 255);
  for (long count : {1L, 2L, 5L, 17L, 64L}) {
    for (double variance : {0.2, 1.0, 3.7, 30.0}) {
      const BoxKernel k = minihost::BoxKernelForVariance(variance);
      // Each pixel is four interleaved floats, so a line of count pixels holds count * 4 values.
      std::vector<float> src(std::size_t(count * 4)), dst(src.size());
      for (float& v : src) v = value(random);
      minihost::BoxBlurPass(src.data(), dst.data(), count, k);
      for (long i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
          double expected = 0;
          // The direct sum takes reach + 1 neighbours on each side, the outermost at tail weight,
          // and skips any past either end, so the pass must treat those as zero rather than clamp
          // or mirror.
          for (long j = i - k.reach - 1; j <= i + k.reach + 1; ++j) {
            if (j < 0 || j >= count) continue;
            const double weight = std::labs(j - i) <= k.reach ? 1.0 : k.tail;
            expected += weight * src[std::size_t(j * 4 + c)];
          }
          // The 1e-3 tolerance allows for the pass summing in float while the reference sums in
          // double.
          EXPECT_NEAR(dst[std::size_t(i * 4 + c)], expected * k.scale, 1e-3)
              << "count " << count << " variance " << variance << " at " << i << "/" << c;
        }
      }
    }
  }
}

// Lines run side by side give each line, bit for bit, what it gives alone.
TEST(PixelBoxBlurPass, InterleavedLinesEachGiveTheirOwnPass) {
  // Pixel i of lane l lies at (i * lanes + l) * 4, so the lanes are interleaved pixel by pixel.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(0, 255);
  for (int lanes : {2, 3, minihost::kMaxBoxLanes}) {
    for (long count : {1L, 4L, 33L}) {
      for (double variance : {0.2, 3.7, 90.0}) {
        const BoxKernel k = minihost::BoxKernelForVariance(variance);
        std::vector<float> src(std::size_t(count * lanes * 4)), dst(src.size());
        for (float& v : src) v = value(random);
        // The lanes argument makes one call blur every lane at once.
        minihost::BoxBlurPass(src.data(), dst.data(), count, k, lanes);
        for (int lane = 0; lane < lanes; ++lane) {
          std::vector<float> line(std::size_t(count * 4)), alone(line.size());
          for (long i = 0; i < count; ++i)
            std::copy_n(&src[std::size_t((i * lanes + lane) * 4)], 4, &line[std::size_t(i * 4)]);
          minihost::BoxBlurPass(line.data(), alone.data(), count, k);
          for (long i = 0; i < count; ++i) {
            for (int c = 0; c < 4; ++c) {
              // Exact equality: running lanes together must not change the order or rounding of
              // any sum.
              ASSERT_EQ(dst[std::size_t((i * lanes + lane) * 4 + c)], alone[std::size_t(i * 4 + c)])
                  << lanes << " lanes, count " << count << ", variance " << variance << ", lane " << lane << " at " << i
                  << "/" << c;
            }
          }
        }
      }
    }
  }
}

// A radius of zero, a negative one and not-a-number must each leave every byte as it was; all
// three run on the same world.
TEST_F(PixelHostTest, FastBlurWithoutARadiusChangesNothing) {
  TestWorld world(Worlds(), 23, 11);
  std::mt19937 random(3);
  // Random bytes in every channel, alpha too, so that a change to any channel shows.
  for (A_long y = 0; y < 11; ++y) {
    for (A_long x = 0; x < 23; ++x)
      world.at(x, y) = Argb(random() & 255, random() & 255, random() & 255, random() & 255);
  }
  std::vector<PF_Pixel8> before;
  // Each row is copied separately, starting at its own first pixel.
  for (A_long y = 0; y < 11; ++y) before.insert(before.end(), &world.at(0, y), &world.at(0, y) + 23);

  for (double radius : {0.0, -2.0, std::nan("")}) {
    ASSERT_EQ(Worlds().AEGP_FastBlur(radius, PF_MF_Alpha_PREMUL, PF_Quality_HI, world.handle()), A_Err_NONE);
  }
  int changed = 0;
  for (A_long y = 0; y < 11; ++y) {
    for (A_long x = 0; x < 23; ++x) {
      const PF_Pixel8 a = world.at(x, y), b = before[std::size_t(y * 23 + x)];
      // A pixel counts as changed if any of its four channels differs.
      changed += a.alpha != b.alpha || a.red != b.red || a.green != b.green || a.blue != b.blue;
    }
  }
  EXPECT_EQ(changed, 0);
}

// One pixel of alpha 255, red 255, green 0 and blue 128 sits in the centre of an otherwise zero 31
// x 31 world.
TEST_F(PixelHostTest, FastBlurSpreadsASinglePixelSymmetricallyAndKeepsItsSum) {
  constexpr A_long kSize = 31, kCentre = 15;
  TestWorld world(Worlds(), kSize, kSize);
  world.at(kCentre, kCentre) = Argb(255, 255, 0, 128);
  ASSERT_EQ(Worlds().AEGP_FastBlur(2.0, PF_MF_Alpha_PREMUL, PF_Quality_HI, world.handle()), A_Err_NONE);

  long alpha_sum = 0, red_sum = 0, green_sum = 0, blue_sum = 0;
  int asymmetric = 0;
  for (A_long y = 0; y < kSize; ++y) {
    for (A_long x = 0; x < kSize; ++x) {
      const PF_Pixel8 p = world.at(x, y);
      alpha_sum += p.alpha;
      red_sum += p.red;
      green_sum += p.green;
      blue_sum += p.blue;
      // Each pixel's alpha is compared with its mirror left to right, top to bottom and across the
      // diagonal; differences of one are allowed for rounding.
      for (const PF_Pixel8& mirror : {world.at(kSize - 1 - x, y), world.at(x, kSize - 1 - y), world.at(y, x)}) {
        asymmetric += std::abs(mirror.alpha - p.alpha) > 1;
      }
    }
  }
  EXPECT_EQ(asymmetric, 0);
  EXPECT_LT(world.at(kCentre, kCentre).alpha, 255) << "the pixel has spread";
  EXPECT_GT(world.at(kCentre + 2, kCentre).alpha, 0);
  // A radius of 2 does not reach the 15 pixels out to the edge.
  EXPECT_EQ(world.at(0, kCentre).alpha, 0) << "but not to the edge";
  // The sums may drift by up to 5% because every blurred pixel is rounded to a byte.
  EXPECT_NEAR(alpha_sum, 255, 255 * 0.05);
  EXPECT_NEAR(red_sum, 255, 255 * 0.05);
  // A channel that is zero everywhere must stay exactly zero.
  EXPECT_EQ(green_sum, 0);
  EXPECT_NEAR(blue_sum, 128, 128 * 0.05);
}

// A white square on transparent black, blurred as the alpha flag says the
// world holds its colour: straight colour keeps its white out to the faintest
// edge, while the same bytes blurred as premultiplied mix in the black of the
// transparent pixels (what a straight world handed over as premultiplied
// shows as a dark halo).
TEST_F(PixelHostTest, FastBlurOfAStraightWorldKeepsTheColourOfItsEdges) {
  // An 8 x 8 opaque white square sits in the middle of a 24 x 24 world left at zero.
  constexpr A_long kSize = 24;
  for (const PF_ModeFlags mode : {PF_MF_Alpha_STRAIGHT, PF_MF_Alpha_PREMUL}) {
    // Labels each failure with the mode it came from.
    SCOPED_TRACE(mode);
    TestWorld world(Worlds(), kSize, kSize);
    for (A_long y = 8; y < 16; ++y) {
      for (A_long x = 8; x < 16; ++x) world.at(x, y) = Argb(255, 255, 255, 255);
    }
    ASSERT_EQ(Worlds().AEGP_FastBlur(3.0, mode, PF_Quality_HI, world.handle()), A_Err_NONE);
    int lowest = 255, edge_pixels = 0, alpha_sum = 0; // lowest: the darkest grey of a pixel with alpha
    for (A_long y = 0; y < kSize; ++y) {
      for (A_long x = 0; x < kSize; ++x) {
        const PF_Pixel8 p = world.at(x, y);
        alpha_sum += p.alpha;
        // In either mode a fully transparent pixel must come out with no colour.
        if (p.alpha == 0) {
          EXPECT_EQ(p.red, 0) << x << ", " << y;
          continue;
        }
        // Counts the partly covered pixels, where the edge has been softened.
        edge_pixels += p.alpha < 255;
        lowest = std::min(lowest, int(p.red));
        // Grey in stays grey out: the three colour channels must agree.
        EXPECT_EQ(p.red, p.green);
        EXPECT_EQ(p.green, p.blue);
      }
    }
    EXPECT_GT(edge_pixels, 50) << "the edges are soft";
    // The square holds 64 pixels of alpha 255, and the blur must keep their total coverage within
    // 5%.
    EXPECT_NEAR(alpha_sum, 64 * 255, 64 * 255 * 0.05) << "the coverage keeps its sum";
    if (mode == PF_MF_Alpha_STRAIGHT) {
      // Unpremultiplied, the faintest edge is still white, 254 or more after rounding.
      EXPECT_GE(lowest, 254);
    } else {
      EXPECT_LT(lowest, 128) << "premultiplied bytes mix with black";
    }
  }
}

// A one-pixel red column on an opaque blue field is blurred at radius 12, and the red's spread
// along the middle row must match a Gaussian of sigma kBlurSigmaPerRadius times the radius.
TEST_F(PixelHostTest, FastBlurSpreadsLikeAGaussianOfHalfTheRadius) {
  constexpr A_long kWidth = 81, kHeight = 81, kLine = 40;
  const double radius = 12;
  TestWorld world(Worlds(), kWidth, kHeight);
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long x = 0; x < kWidth; ++x) world.at(x, y) = x == kLine ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 255);
  }
  ASSERT_EQ(Worlds().AEGP_FastBlur(radius, PF_MF_Alpha_PREMUL, PF_Quality_HI, world.handle()), A_Err_NONE);

  // The red line spreads across the blue field; the middle row lies farther
  // from the top and bottom than the blur reaches.
  const A_long row = kHeight / 2;
  // The mass is the summed red and the second moment weights each pixel by its squared distance
  // from the line, so their ratio is the spread's variance.
  double mass = 0, second_moment = 0;
  for (A_long x = 0; x < kWidth; ++x) {
    const double red = world.at(x, row).red;
    mass += red;
    second_moment += red * (x - kLine) * (x - kLine);
  }
  const double sigma = minihost::kBlurSigmaPerRadius * radius;
  EXPECT_NEAR(mass, 255, 255 * 0.05);
  // The measured variance must lie within 10% of sigma squared.
  EXPECT_NEAR(second_moment / mass, sigma * sigma, sigma * sigma * 0.1);
  // Every pixel is opaque, so red and blue only trade places and their sum at the line stays 255
  // within rounding.
  EXPECT_NEAR(world.at(kLine, row).red + world.at(kLine, row).blue, 255, 1) << "colour is mixed, not lost";
  EXPECT_EQ(world.at(kLine, row).alpha, 255);
}

// The blur of a world, bit for bit, against the passes run line by line:
// every row alone, then every column alone. The sizes leave part-filled
// bands and strips at the edges.
TEST_F(PixelHostTest, FastBlurEqualsItsPassesRunLineByLine) {
  using minihost::PremulPixel;
  std::mt19937 random(5);
  // The sizes include a single column and a single row, as well as sizes that do not fill whole
  // bands.
  for (const auto& [width, height] : {std::pair{37, 29}, std::pair{1, 9}, std::pair{17, 1}, std::pair{64, 40}}) {
    for (const PF_ModeFlags flags : {PF_MF_Alpha_STRAIGHT, PF_MF_Alpha_PREMUL}) {
      // The mode decides both how bytes enter as premultiplied floats and how results turn back
      // into bytes.
      const minihost::AlphaMode mode = minihost::AlphaModeOf(flags);
      TestWorld world(Worlds(), width, height);
      for (A_long y = 0; y < height; ++y) {
        for (A_long x = 0; x < width; ++x) {
          // About a quarter of the pixels are made fully transparent, the rest get a random alpha,
          // so both the zero and the partial cases of unpremultiplying are tested.
          const A_u_char alpha = (random() & 3) == 0 ? 0 : A_u_char(random());
          world.at(x, y) = Argb(alpha, A_u_char(random()), A_u_char(random()), A_u_char(random()));
        }
      }
      const double radius = 3.3;
      // The reference uses the kernel that BoxKernelForRadius gives for the same radius.
      const BoxKernel k = minihost::BoxKernelForRadius(radius);
      // The line is taken by value and passed kBoxPasses times, alternating between it and a spare
      // buffer; after each swap the line holds the latest result.
      auto blur_line = [&](std::vector<float> line) {
        std::vector<float> spare(line.size());
        for (int pass = 0; pass < minihost::kBoxPasses; ++pass) {
          minihost::BoxBlurPass(line.data(), spare.data(), long(line.size() / 4), k);
          line.swap(spare);
        }
        return line;
      };
      // Holds every row after its horizontal passes, as premultiplied floats, before the columns
      // are blurred.
      std::vector<float> image(std::size_t(width * height * 4));
      for (A_long y = 0; y < height; ++y) {
        std::vector<float> row;
        for (A_long x = 0; x < width; ++x) {
          const PremulPixel p = minihost::SourcePixel(world.at(x, y), mode);
          row.insert(row.end(), {p.alpha, p.red, p.green, p.blue});
        }
        // Row y begins at y * width * 4 in the image.
        std::ranges::copy(blur_line(row), image.begin() + y * width * 4);
      }
      std::vector<PF_Pixel8> expected(std::size_t(width * height));
      // Each column is gathered with a stride of width * 4 floats, blurred, then turned back into
      // bytes.
      for (A_long x = 0; x < width; ++x) {
        std::vector<float> column;
        for (A_long y = 0; y < height; ++y)
          column.insert(column.end(), &image[(y * width + x) * 4], &image[(y * width + x) * 4] + 4);
        const std::vector<float> blurred = blur_line(column);
        for (A_long y = 0; y < height; ++y) {
          const float* p = &blurred[std::size_t(y * 4)];
          // Straight worlds are unpremultiplied on the way out; premultiplied ones just round each
          // channel.
          expected[std::size_t(y * width + x)] =
              mode == minihost::AlphaMode::kStraight
                  ? minihost::Unpremultiply(PremulPixel{p[0], p[1], p[2], p[3]})
                  : PF_Pixel8{minihost::RoundToByte(p[0]), minihost::RoundToByte(p[1]), minihost::RoundToByte(p[2]),
                              minihost::RoundToByte(p[3])};
        }
      }

      // The world is blurred only now, since the expected image was built from its unblurred
      // pixels.
      ASSERT_EQ(Worlds().AEGP_FastBlur(radius, flags, PF_Quality_HI, world.handle()), A_Err_NONE);
      int differing = 0;
      for (A_long y = 0; y < height; ++y) {
        for (A_long x = 0; x < width; ++x) {
          const PF_Pixel8 a = world.at(x, y), b = expected[std::size_t(y * width + x)];
          differing += a.alpha != b.alpha || a.red != b.red || a.green != b.green || a.blue != b.blue;
        }
      }
      // Bit for bit: not a single pixel may differ.
      EXPECT_EQ(differing, 0) << width << " x " << height << ", mode " << flags;
    }
  }
}

// A pointer to an int that the host never made as a world must be refused with A_Err_PARAMETER,
// and an injected fault must come back as the call's result.
TEST_F(PixelHostTest, FastBlurRejectsUnknownWorldsAndHonoursFaults) {
  int not_a_world = 0;
  EXPECT_EQ(Worlds().AEGP_FastBlur(3, PF_MF_Alpha_PREMUL, PF_Quality_HI, reinterpret_cast<AEGP_WorldH>(&not_a_world)),
            A_Err_PARAMETER);
  TestWorld world(Worlds(), 4, 4);
  host.faults().FailCall("AEGP_FastBlur", A_Err_GENERIC);
  EXPECT_EQ(Worlds().AEGP_FastBlur(3, PF_MF_Alpha_PREMUL, PF_Quality_HI, world.handle()), A_Err_GENERIC);
}

} // namespace
