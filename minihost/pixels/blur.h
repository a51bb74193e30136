// The host's fast blur: three box passes per direction, which together
// approach a Gaussian. Boxes have a fractional reach so the blur grows
// smoothly with the radius.
#pragma once

#include <cmath>

#include "minihost/pixels/compositing.h"
#include "minihost/pixels/thread_pool.h"
#include "pf_world.h"

namespace minihost {

// The Gaussian a blur of `radius` approaches has this standard deviation
// per unit of radius.
constexpr double kBlurSigmaPerRadius = 0.5;
constexpr int kBoxPasses = 3;

// Weights 1 for offsets -reach..reach and `tail` (0 to 1) for the two
// offsets just beyond, all times `scale`, which makes them sum to 1.
struct BoxKernel {
  int reach = 0;
  double tail = 0;
  double scale = 1;
};

inline double BoxVariance(int reach, double tail) {
  const double r = reach;
  const double sum_of_squares = r * (r + 1) * (2 * r + 1) / 3 + 2 * tail * (r + 1) * (r + 1);
  return sum_of_squares / (2 * r + 1 + 2 * tail);
}

// The box whose variance is `variance`.
inline BoxKernel BoxKernelForVariance(double variance) {
  BoxKernel kernel;
  if (!(variance > 0)) return kernel;
  while (BoxVariance(kernel.reach + 1, 0) <= variance) ++kernel.reach;
  const double r = kernel.reach;
  // Solve BoxVariance(reach, tail) = variance for the tail.
  kernel.tail = (variance * (2 * r + 1) - r * (r + 1) * (2 * r + 1) / 3) / (2 * ((r + 1) * (r + 1) - variance));
  kernel.tail = std::fmin(std::fmax(kernel.tail, 0.0), 1.0);
  kernel.scale = 1 / (2 * r + 1 + 2 * kernel.tail);
  return kernel;
}

// The box of each of the passes that together blur like a Gaussian of
// standard deviation kBlurSigmaPerRadius x radius.
inline BoxKernel BoxKernelForRadius(double radius) {
  const double sigma = kBlurSigmaPerRadius * radius;
  return BoxKernelForVariance(sigma * sigma / kBoxPasses);
}

// The most lines one box pass runs side by side.
constexpr int kMaxBoxLanes = 16;

// One box pass over `count` positions of `lanes` (1 to kMaxBoxLanes)
// interleaved lines of four channels, from `src` to `dst` (distinct): a
// position holds a pixel of every line, so line l's pixel i is at
// (i * lanes + l) * 4. Pixels beyond the ends count as zero. Each line is
// summed exactly as it would be alone; the lines only share the loop, so
// their running sums, which wait on each other pixel by pixel along a line,
// run side by side.
inline void BoxBlurPass(const float* src, float* dst, long count, const BoxKernel& k, int lanes = 1) {
  static constexpr float kBeyond[kMaxBoxLanes * 4] = {};
  const long n = long(lanes) * 4; // floats a position
  auto at = [&](long i) { return i >= 0 && i < count ? src + i * n : kBeyond; };
  double sum[kMaxBoxLanes * 4] = {}; // over i - reach .. i + reach
  for (long j = 0; j <= k.reach && j < count; ++j) {
    for (long c = 0; c < n; ++c) sum[c] += src[j * n + c];
  }
  for (long i = 0; i < count; ++i) {
    const float* ahead = at(i + k.reach + 1);
    const float* behind = at(i - k.reach - 1);
    const float* leaving = at(i - k.reach);
    float* out = dst + i * n;
    for (long c = 0; c < n; ++c) {
      out[c] = float((sum[c] + k.tail * (double(behind[c]) + ahead[c])) * k.scale);
      sum[c] += double(ahead[c]) - leaving[c];
    }
  }
}

// Blurs an 8-bit world. A premultiplied world (PF_MF_Alpha_PREMUL) is blurred
// channel by channel as it stands; a straight one (PF_MF_Alpha_STRAIGHT) is
// premultiplied first and turned back into straight colour after, so its
// edges keep their colour instead of mixing with the colour of transparent
// pixels. A radius of 0 (or less, or not a number) changes nothing. Scratch
// memory is taken once per call; returns PF_Err_OUT_OF_MEMORY when it cannot
// be had.
PF_Err FastBlur(ThreadPool& pool, const PF_EffectWorld& world, double radius, AlphaMode mode);

} // namespace minihost
