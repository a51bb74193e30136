#include "minihost/pixels/row_sampling.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "minihost/pixels/rects.h"
#include "minihost/pixels/sampling.h"

namespace minihost {
namespace {

// Narrows the columns [*first, *last) to those x where f0 + (x - origin) * df
// may lie inside (lo, hi); a column more is harmless, as sampling outside the
// source gives nothing.
void NarrowColumns(double f0, double df, double lo, double hi, A_long origin, A_long* first, A_long* last) {
  if (!std::isfinite(f0) || !std::isfinite(df)) { // coordinates past any double: nothing to sample
    *last = *first;
    return;
  }
  if (df == 0) {
    if (!(f0 > lo && f0 < hi)) *last = *first;
    return;
  }
  double a = (lo - f0) / df, b = (hi - f0) / df;
  if (a > b) std::swap(a, b);
  *first = std::max(*first, ClampToIndex(origin + std::floor(a)));
  *last = std::min(*last, ClampToIndex(origin + std::ceil(b) + 1));
  if (*last < *first) *last = *first;
}

// The two source rows a row of samples reads when the source y is the same
// for every column, with their weights, as SampleBilinear finds them; a row
// outside the source, of zero weight, or without coverage is left out (null).
struct SourceRowPair {
  const PF_Pixel8* rows[2] = {nullptr, nullptr};
  float wy[2] = {0, 0};
  // The source columns either row covers; none when first >= last.
  A_long covered_first = 0, covered_last = 0;
};

SourceRowPair SourceRowsAt(const PF_EffectWorld& src, const SourceCoverage& coverage, double v) {
  SourceRowPair pair;
  const double fy = v - 0.5;
  const double y0f = std::floor(fy);
  if (!(y0f >= -1 && y0f < src.height)) return pair;
  const A_long y0 = A_long(y0f);
  const float ty = float(fy - y0f);
  pair.wy[0] = 1 - ty;
  pair.wy[1] = ty;
  pair.covered_first = src.width;
  for (int j = 0; j < 2; ++j) {
    if (y0 + j < 0 || y0 + j >= src.height || pair.wy[j] == 0) continue;
    const ColumnSpan span = coverage.rows[std::size_t(y0 + j)];
    if (span.first == span.last) continue;
    pair.rows[j] = PixelRow8(src, y0 + j);
    pair.covered_first = std::min(pair.covered_first, span.first);
    pair.covered_last = std::max(pair.covered_last, span.last);
  }
  return pair;
}

// Four columns at once, for straight colour. There a pixel of zero alpha
// adds exactly nothing (zero alpha times its weight, so zero colour), as
// does a weight of zero, so no lane needs to pass a pixel over: each lane
// adds the same products, in the same order, as its column alone.
using Float4 = float __attribute__((vector_size(16)));
using UInt4 = std::uint32_t __attribute__((vector_size(16)));

static_assert(sizeof(PF_Pixel8) == 4 && offsetof(PF_Pixel8, alpha) == 0 && offsetof(PF_Pixel8, red) == 1 &&
                  offsetof(PF_Pixel8, green) == 2 && offsetof(PF_Pixel8, blue) == 3,
              "a host pixel is alpha, red, green, blue bytes");
static_assert(std::endian::native == std::endian::little, "a pixel's bytes are read as a little-endian word");

struct Sums4 {
  Float4 alpha{}, red{}, green{}, blue{};
};

std::uint32_t PixelBits(const PF_Pixel8* p) {
  std::uint32_t bits;
  std::memcpy(&bits, p, 4);
  return bits;
}

// Adds four pixels (one a lane, as their bytes read little-endian) times
// their weights, as AddWeighted adds one in straight colour.
inline void AddWeighted4(Sums4& sum, UInt4 pixels, Float4 weight) {
  const UInt4 byte = {255, 255, 255, 255};
  const Float4 a = __builtin_convertvector(pixels & byte, Float4) * weight;
  const Float4 k = a * (1.0f / 255.0f);
  sum.alpha += a;
  sum.red += __builtin_convertvector((pixels >> 8) & byte, Float4) * k;
  sum.green += __builtin_convertvector((pixels >> 16) & byte, Float4) * k;
  sum.blue += __builtin_convertvector(pixels >> 24, Float4) * k;
}

// Four consecutive pixels, one a lane.
inline UInt4 Load4(const PF_Pixel8* p) {
  UInt4 pixels;
  std::memcpy(&pixels, p, sizeof pixels);
  return pixels;
}

// Adds each lane's sum to its column's, as Accumulate does.
inline void Accumulate4(PremulPixel* sums, const Sums4& sum) {
  for (int lane = 0; lane < 4; ++lane) {
    sums[lane].alpha += sum.alpha[lane];
    sums[lane].red += sum.red[lane];
    sums[lane].green += sum.green[lane];
    sums[lane].blue += sum.blue[lane];
  }
}

// Whether a + b is exactly the sum, with no bit rounded away (the error term
// of the two-sum, which round-to-nearest gives exactly, is zero).
bool SumIsExact(double a, double b) {
  const double sum = a + b;
  const double b_part = sum - a;
  return (a - (sum - b_part)) + (b - b_part) == 0;
}

// Whether every column from step 0 (the row's left, whose weights the
// shifted row takes for all) to `last_step` has its source x, u0 + step, and
// that less half a pixel, without rounding: then each column's bilinear
// weights are those of step 0. The sums are largest at the ends, and
// rounding grows with size, so the ends decide. (A translation of fine
// fractions can round, and is walked as a level row, column by column.)
bool ShiftIsExact(double u0, A_long last_step) {
  for (const double step : {0.0, double(last_step)}) {
    if (!SumIsExact(u0, step) || !SumIsExact(u0 + step, -0.5)) return false;
  }
  return true;
}

// SampleBilinear along a row that the matrix only shifts: source x steps by
// exactly one pixel a column and source y stays, so the two source rows and
// the four weights are the same for every column. Transparent source pixels
// add nothing and are passed over. Sums are those SampleBilinear gives, as
// long as ShiftIsExact says so.
template <AlphaMode kAlpha>
ColumnSpan AccumulateShiftedRow(const PF_EffectWorld& src, const SourceCoverage& coverage, double u0, double v,
                                A_long left, A_long first, A_long last, PremulPixel* sums) {
  const SourceRowPair pair = SourceRowsAt(src, coverage, v);
  if (pair.covered_first >= pair.covered_last) return ColumnSpan{};
  const double fx0 = u0 - 0.5;
  const double x0f = std::floor(fx0);
  const float tx = float(fx0 - x0f);
  const float wx[2] = {1 - tx, tx};
  // Column x reads source columns x0 and x0 + 1, x0 = x0f + (x - left): some
  // covered one when x0 lies in [covered_first - 1, covered_last - 1].
  const double reach_first = double(left) + double(pair.covered_first - 1) - x0f;
  const double reach_last = double(left) + double(pair.covered_last) - x0f;
  first = std::max(first, ClampToIndex(reach_first));
  last = std::min(last, ClampToIndex(reach_last));
  const float* wy = pair.wy;
  const float w[2][2] = {{wx[0] * wy[0], wx[1] * wy[0]}, {wx[0] * wy[1], wx[1] * wy[1]}};
  const bool use_left = wx[0] != 0, use_right = wx[1] != 0;
  for (A_long x = first; x < last; ++x) {
    const double x0d = x0f + double(x - left);
    if constexpr (kAlpha == AlphaMode::kStraight) {
      // Four columns whose source pixels all lie inside the row.
      if (x + 4 <= last && x0d >= 0 && x0d + 4 < src.width) {
        const A_long x0 = A_long(x0d);
        Sums4 sum;
        for (int j = 0; j < 2; ++j) {
          const PF_Pixel8* row = pair.rows[j];
          if (row == nullptr) continue;
          if (use_left) AddWeighted4(sum, Load4(row + x0), Float4{} + w[j][0]);
          if (use_right) AddWeighted4(sum, Load4(row + x0 + 1), Float4{} + w[j][1]);
        }
        Accumulate4(sums + (x - left), sum);
        x += 3;
        continue;
      }
    }
    if (!(x0d >= -1 && x0d < src.width)) continue;
    const A_long x0 = A_long(x0d); // from -1 to width - 1
    PremulPixel sum;
    for (int j = 0; j < 2; ++j) {
      const PF_Pixel8* row = pair.rows[j];
      if (row == nullptr) continue;
      if (use_left && x0 >= 0) AddWeighted(sum, row[x0], w[j][0], kAlpha);
      if (use_right && x0 + 1 < src.width) AddWeighted(sum, row[x0 + 1], w[j][1], kAlpha);
    }
    Accumulate(sums[x - left], sum);
  }
  return ColumnSpan{first, std::max(first, last)};
}

// Columns `step` to `step + 3` of a level row (source x u0 + step * du) in
// straight colour, when all their source pixels lie inside the row: adds
// their samples to sums[0..3] and returns true; false, adding nothing, when
// some lie outside.
bool AddLevelColumns4(const SourceRowPair& pair, double u0, double du, A_long width, A_long step, PremulPixel* sums) {
  Float4 wx0, wx1;
  A_long x0[4];
  for (int lane = 0; lane < 4; ++lane) {
    const double fx = u0 + double(step + lane) * du - 0.5;
    const double x0f = std::floor(fx);
    if (!(x0f >= 0 && x0f + 1 < width)) return false;
    x0[lane] = A_long(x0f);
    const float tx = float(fx - x0f);
    wx0[lane] = 1 - tx;
    wx1[lane] = tx;
  }
  Sums4 sum;
  for (int j = 0; j < 2; ++j) {
    const PF_Pixel8* row = pair.rows[j];
    if (row == nullptr) continue;
    UInt4 left, right;
    for (int lane = 0; lane < 4; ++lane) {
      left[lane] = PixelBits(row + x0[lane]);
      right[lane] = PixelBits(row + x0[lane] + 1);
    }
    AddWeighted4(sum, left, wx0 * pair.wy[j]);
    AddWeighted4(sum, right, wx1 * pair.wy[j]);
  }
  Accumulate4(sums, sum);
  return true;
}

// SampleBilinear along a row that the matrix keeps level in the source
// (scaled or shifted, not turned): source y is the same for every column, so
// the two source rows and their weights are found once, and columns whose
// samples read nothing those rows cover are passed over. Source x is
// u0 + (x - left) * du, as the general row computes it; the sums are those
// SampleBilinear gives.
template <AlphaMode kAlpha>
ColumnSpan AccumulateLevelRow(const PF_EffectWorld& src, const SourceCoverage& coverage, double u0, double du, double v,
                              A_long left, A_long first, A_long last, PremulPixel* sums) {
  const SourceRowPair pair = SourceRowsAt(src, coverage, v);
  if (pair.covered_first >= pair.covered_last) return ColumnSpan{};
  NarrowColumns(u0, du, pair.covered_first - 0.5, pair.covered_last + 0.5, left, &first, &last);
  const A_long width = src.width;
  for (A_long x = first; x < last; ++x) {
    if constexpr (kAlpha == AlphaMode::kStraight) {
      if (x + 4 <= last && AddLevelColumns4(pair, u0, du, width, x - left, sums + (x - left))) {
        x += 3;
        continue;
      }
    }
    const double fx = u0 + double(x - left) * du - 0.5;
    const double x0f = std::floor(fx);
    if (!(x0f >= -1 && x0f < width)) continue;
    const A_long x0 = A_long(x0f);
    const float tx = float(fx - x0f);
    const float wx[2] = {1 - tx, tx};
    PremulPixel sum;
    for (int j = 0; j < 2; ++j) {
      const PF_Pixel8* row = pair.rows[j];
      if (row == nullptr) continue;
      if (x0 >= 0 && wx[0] != 0) AddWeighted(sum, row[x0], wx[0] * pair.wy[j], kAlpha);
      if (x0 + 1 < width && wx[1] != 0) AddWeighted(sum, row[x0 + 1], wx[1] * pair.wy[j], kAlpha);
    }
    Accumulate(sums[x - left], sum);
  }
  return ColumnSpan{first, std::max(first, last)};
}

// Calls `f` with the alpha mode as a constant, so that the per-pixel code
// is built once for each.
template <typename F>
void WithAlphaMode(AlphaMode alpha, F&& f) {
  if (alpha == AlphaMode::kStraight) {
    f(std::integral_constant<AlphaMode, AlphaMode::kStraight>{});
  } else {
    f(std::integral_constant<AlphaMode, AlphaMode::kPremultiplied>{});
  }
}

} // namespace

SourceCoverage CoverageOf(const PF_EffectWorld& src) {
  SourceCoverage coverage;
  coverage.rows.resize(std::size_t(src.height));
  PF_Rect box{src.width, src.height, 0, 0};
  for (A_long y = 0; y < src.height; ++y) {
    const ColumnSpan span = CoveredColumns(src, y);
    if (span.first == span.last) continue;
    coverage.rows[std::size_t(y)] = span;
    box = PF_Rect{std::min(box.left, span.first), std::min(box.top, y), std::max(box.right, span.last), y + 1};
  }
  if (box.right > box.left) coverage.box = box;
  return coverage;
}

ColumnSpan AccumulateAffineRow(const PF_EffectWorld& src, const SourceCoverage& coverage, AlphaMode alpha,
                               const PF_FloatMatrix& dst_to_src, A_long y, A_long left, A_long right,
                               PremulPixel* sums) {
  const auto& m = dst_to_src.mat;
  const double cy = y + 0.5;
  // Source coordinates at the centre of column `left`, and their step per column.
  const double u0 = (left + 0.5) * m[0][0] + cy * m[1][0] + m[2][0];
  const double v0 = (left + 0.5) * m[0][1] + cy * m[1][1] + m[2][1];
  A_long first = left, last = right;
  const PF_Rect& covered = coverage.box;
  NarrowColumns(u0, m[0][0], covered.left - 0.5, covered.right + 0.5, left, &first, &last);
  NarrowColumns(v0, m[0][1], covered.top - 0.5, covered.bottom + 0.5, left, &first, &last);
  if (first >= last) return ColumnSpan{}; // also where the coordinates are not numbers
  if (m[0][1] == 0) {
    const bool shifted = m[0][0] == 1 && ShiftIsExact(u0, last - 1 - left);
    ColumnSpan walked;
    WithAlphaMode(alpha, [&](auto mode) {
      walked = shifted ? AccumulateShiftedRow<mode()>(src, coverage, u0, v0, left, first, last, sums)
                       : AccumulateLevelRow<mode()>(src, coverage, u0, m[0][0], v0, left, first, last, sums);
    });
    return walked;
  }
  for (A_long x = first; x < last; ++x) {
    const double steps = x - left;
    Accumulate(sums[x - left], SampleBilinear(src, u0 + steps * m[0][0], v0 + steps * m[0][1], alpha));
  }
  return ColumnSpan{first, std::max(first, last)};
}

} // namespace minihost
