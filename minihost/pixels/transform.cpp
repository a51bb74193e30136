#include "minihost/pixels/transform.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "minihost/pixels/blending.h"
#include "minihost/pixels/compositing.h"
#include "minihost/pixels/matrix.h"
#include "minihost/pixels/pixel_state.h"
#include "minihost/pixels/rects.h"
#include "minihost/pixels/row_sampling.h"
#include "minihost/pixels/sampling.h"

namespace minihost {
namespace {

// One sub-sample: where a destination point comes from in the source.
struct SubSample {
  PF_FloatMatrix dst_to_src;
  bool valid = false;
  bool affine = false; // no perspective: source coordinates change linearly along a row
};

bool IsAffine(const PF_FloatMatrix& m) { return m.mat[0][2] == 0 && m.mat[1][2] == 0 && m.mat[2][2] == 1; }

// Adds sample `s` along row y over the columns it can reach, into `sums`
// (one per column of [left, right)); returns the columns it walked.
ColumnSpan AccumulateRow(const PF_EffectWorld& src, const SourceCoverage& coverage, AlphaMode alpha, const SubSample& s,
                         A_long y, A_long left, A_long right, PremulPixel* sums) {
  if (s.affine) return AccumulateAffineRow(src, coverage, alpha, s.dst_to_src, y, left, right, sums);
  for (A_long x = left; x < right; ++x) {
    Point2 at;
    if (MapPoint(s.dst_to_src, x + 0.5, y + 0.5, &at))
      Accumulate(sums[x - left], SampleBilinear(src, at.x, at.y, alpha));
  }
  return ColumnSpan{left, right};
}

PF_Rect UnionRects(const PF_Rect& a, const PF_Rect& b) {
  if (RectIsEmpty(a)) return b;
  if (RectIsEmpty(b)) return a;
  return PF_Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

} // namespace

int MotionSampleCount(std::span<const PF_FloatMatrix> src_to_dst, A_long width, A_long height) {
  if (src_to_dst.size() < 2) return 1;
  const Point2 corners[4] = {{0, 0}, {double(width), 0}, {0, double(height)}, {double(width), double(height)}};
  double travel = 0;
  for (std::size_t k = 0; k + 1 < src_to_dst.size(); ++k) {
    double longest = 0;
    for (const Point2& c : corners) {
      Point2 from, to;
      if (!MapPoint(src_to_dst[k], c.x, c.y, &from) || !MapPoint(src_to_dst[k + 1], c.x, c.y, &to)) {
        return kMaxMotionSamples;
      }
      longest = std::max(longest, std::hypot(to.x - from.x, to.y - from.y));
    }
    travel += longest;
  }
  if (travel == 0) return 1;
  return int(std::clamp(std::ceil(travel) + 1, 2.0, double(kMaxMotionSamples)));
}

bool TouchedBox(const PF_FloatMatrix& src_to_dst, A_long width, A_long height, PF_Rect* box) {
  // A source pixel's weight reaches half a pixel beyond the source's edge.
  const double l = -0.5, t = -0.5, r = width + 0.5, b = height + 0.5;
  const Point2 corners[4] = {{l, t}, {r, t}, {l, b}, {r, b}};
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (const Point2& c : corners) {
    Point2 p;
    if (!MapPoint(src_to_dst, c.x, c.y, &p)) return false;
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  // Pixel x is touched when its centre x + 0.5 lies strictly inside.
  *box = PF_Rect{ClampToIndex(std::floor(min_x - 0.5) + 1), ClampToIndex(std::floor(min_y - 0.5) + 1),
                 ClampToIndex(std::ceil(max_x - 0.5)), ClampToIndex(std::ceil(max_y - 0.5))};
  return true;
}

namespace {

// The sub-samples along the path of `forward` (source to destination)
// matrices, and the destination box their placements touch (kUnbounded
// wide when a placement cannot be bounded).
std::vector<SubSample> PlanSubSamples(std::span<const PF_FloatMatrix> forward, A_long width, A_long height,
                                      PF_Rect* box) {
  const int count = MotionSampleCount(forward, width, height);
  std::vector<SubSample> samples(std::size_t(count), SubSample{});
  *box = PF_Rect{};
  bool bounded = true;
  for (int k = 0; k < count; ++k) {
    const PF_FloatMatrix placed = MatrixAlongPath(forward, count == 1 ? 0.0 : double(k) / (count - 1));
    SubSample& sample = samples[std::size_t(k)];
    sample.valid = InvertMatrix(placed, &sample.dst_to_src);
    sample.affine = IsAffine(placed);
    if (sample.affine) { // the inverse of an affine map is affine; keep it exactly so
      sample.dst_to_src.mat[0][2] = sample.dst_to_src.mat[1][2] = 0;
      sample.dst_to_src.mat[2][2] = 1;
    }
    if (!sample.valid) continue;
    PF_Rect touched;
    if (TouchedBox(placed, width, height, &touched)) {
      *box = UnionRects(*box, touched);
    } else {
      bounded = false;
    }
  }
  if (!bounded) *box = PF_Rect{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
  return samples;
}

// Whether the sub-samples are one placement that only moves the source by
// whole pixels, and by how much: destination pixel (x, y) then lies on source
// pixel (x + dx, y + dy), whose bilinear weight is exactly 1.
bool IsWholePixelShift(const std::vector<SubSample>& samples, A_long* dx, A_long* dy) {
  if (samples.size() != 1 || !samples[0].valid || !samples[0].affine) return false;
  const auto& m = samples[0].dst_to_src.mat;
  if (m[0][0] != 1 || m[0][1] != 0 || m[1][0] != 0 || m[1][1] != 1) return false;
  const double tx = m[2][0], ty = m[2][1];
  if (std::fabs(tx) > kUnbounded || std::fabs(ty) > kUnbounded || tx != std::floor(tx) || ty != std::floor(ty)) {
    return false;
  }
  *dx = A_long(tx);
  *dy = A_long(ty);
  return true;
}

// The destination pixels that the source, placed along the path of `forward`
// (source to destination) matrices, can reach inside `dest_rect`: each is
// handed with the source averaged over the sub-samples, premultiplied, to
// write(average, pixel), a pixel without any source with a zero average;
// unless `writes_without_source`, a zero average must leave the pixel as it
// is, and a row's columns that no sub-sample walked are not handed at all.
// Rows run on the pool, each thread summing a row in its own slice of sums.
// A source moved by whole pixels is read pixel for pixel: the average is
// the source pixel itself, as the sums would give it.
template <typename Write>
PF_Err PlaceAveraged(ThreadPool& pool, const PF_EffectWorld& src, AlphaMode alpha,
                     std::span<const PF_FloatMatrix> forward, const PF_Rect* dest_rect, const PF_EffectWorld& dst,
                     long long* pixels_visited, bool writes_without_source, const Write& write) {
  PF_Rect box{};
  const std::vector<SubSample> samples = PlanSubSamples(forward, src.width, src.height, &box);
  const int count = int(samples.size());
  box = IntersectRects(box, ClipToWorld(dest_rect, dst));
  if (RectIsEmpty(box)) return PF_Err_NONE;

  A_long dx = 0, dy = 0;
  if (IsWholePixelShift(samples, &dx, &dy)) {
    if (pixels_visited != nullptr) *pixels_visited = RectArea(box);
    return pool.ParallelForPixels(box.bottom - box.top, RectArea(box), [&](int, long row) -> PF_Err {
      const A_long y = box.top + A_long(row);
      const A_long sy = y + dy;
      const PF_Pixel8* in = sy >= 0 && sy < src.height ? PixelRow8(src, sy) : nullptr;
      PF_Pixel8* out = PixelRow8(dst, y);
      for (A_long x = box.left; x < box.right; ++x) {
        const A_long sx = x + dx;
        PremulPixel pixel;
        if (in != nullptr && sx >= 0 && sx < src.width) AddWeighted(pixel, in[sx], 1.0f, alpha);
        write(pixel, out[x]);
      }
      return PF_Err_NONE;
    });
  }

  const A_long width = box.right - box.left;
  std::vector<PremulPixel> sums;
  SourceCoverage coverage;
  try {
    sums.resize(std::size_t(width) * std::size_t(pool.size()));
    coverage = CoverageOf(src);
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  }
  const bool any_coverage = !RectIsEmpty(coverage.box);
  const float weight = 1.0f / float(count);
  const PF_Err err =
      pool.ParallelForPixels(box.bottom - box.top, RectArea(box) * count, [&](int thread, long row) -> PF_Err {
        const A_long y = box.top + A_long(row);
        // A thread's sums are zero between rows; a row changes only the columns it walks.
        PremulPixel* row_sums = sums.data() + std::size_t(width) * std::size_t(thread);
        A_long first = box.right, last = box.left;
        for (const SubSample& sample : samples) {
          if (!sample.valid || !any_coverage) continue;
          const ColumnSpan walked = AccumulateRow(src, coverage, alpha, sample, y, box.left, box.right, row_sums);
          if (walked.first == walked.last) continue;
          first = std::min(first, walked.first);
          last = std::max(last, walked.last);
        }
        if (writes_without_source) {
          first = box.left;
          last = box.right;
        }
        PF_Pixel8* out = PixelRow8(dst, y);
        for (A_long x = first; x < last; ++x) write(Scale(row_sums[x - box.left], weight), out[x]);
        if (first < last) std::fill(row_sums + (first - box.left), row_sums + (last - box.left), PremulPixel{});
        return PF_Err_NONE;
      });
  if (pixels_visited != nullptr) *pixels_visited = RectArea(box); // every row of the box is walked
  return err;
}

} // namespace

PF_Err TransformWorld(ThreadPool& pool, const PF_EffectWorld& src, AlphaMode alpha, const PF_CompositeMode& mode,
                      std::span<const PF_FloatMatrix> matrices, bool src2dst, const PF_Rect* dest_rect,
                      const PF_EffectWorld& dst, long long* pixels_visited) {
  if (pixels_visited != nullptr) *pixels_visited = 0;
  if (matrices.empty() || !TransferModeSupported(mode.xfer)) return PF_Err_BAD_CALLBACK_PARAM;

  std::vector<PF_FloatMatrix> forward(matrices.begin(), matrices.end());
  if (!src2dst) {
    for (PF_FloatMatrix& m : forward) {
      if (!InvertMatrix(m, &m)) return PF_Err_NONE; // a singular matrix places nothing
    }
  }
  const float opacity = OpacityOf(mode);
  // In front and behind, a pixel without any source leaves the destination as it is.
  const bool keeps_destination_without_source = mode.xfer != PF_Xfer_COPY;
  return PlaceAveraged(pool, src, alpha, forward, dest_rect, dst, pixels_visited, !keeps_destination_without_source,
                       [&](const PremulPixel& average, PF_Pixel8& out) {
                         if (average.alpha == 0 && keeps_destination_without_source) return;
                         out = Composite(mode.xfer, average, opacity, out);
                       });
}

PF_Err CompositeLayer(Host& host, const PF_EffectWorld& src, std::span<const PF_FloatMatrix> src_to_dst, float opacity,
                      BlendMode mode, const PF_EffectWorld& dst) {
  if (src_to_dst.empty() || std::isnan(opacity) || BlendModeName(mode).empty()) return PF_Err_BAD_CALLBACK_PARAM;
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (opacity == 0.0f) return PF_Err_NONE; // the layer adds nothing
  return PlaceAveraged(HostThreadPool(host), src, AlphaMode::kStraight, src_to_dst, nullptr, dst, nullptr, false,
                       [&](const PremulPixel& average, PF_Pixel8& out) {
                         if (average.alpha != 0) out = CompositeBlended(mode, average, opacity, out);
                       });
}

PF_Err CompositeWorldInFront(Host& host, const PF_EffectWorld& src, const PF_FloatMatrix& src_to_dst, A_u_char opacity,
                             const PF_EffectWorld& dst) {
  return CompositeLayer(host, src, std::span(&src_to_dst, 1), opacity * (1.0f / 255.0f), BlendMode::kNormal, dst);
}

} // namespace minihost
