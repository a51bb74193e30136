// Bilinear sampling of an 8-bit world of straight or premultiplied colour.
// Pixel (i, j) covers [i, i + 1) x [j, j + 1) and its value lies at its
// centre (i + 0.5, j + 0.5); beyond the world everything is transparent.
// Samples are mixed premultiplied, so transparent neighbours add no dark
// fringe; a pixel of zero alpha adds nothing in either mode.
#pragma once

#include <cmath>

#include "minihost/pixels/compositing.h"
#include "minihost/pixels/world_buffer.h"

namespace minihost {

inline void AddWeighted(PremulPixel& sum, const PF_Pixel8& p, float weight, AlphaMode mode) {
  if (p.alpha == 0) return;
  const float a = p.alpha * weight;
  const float k = mode == AlphaMode::kStraight ? a * (1.0f / 255.0f) : weight;
  sum.alpha += a;
  sum.red += p.red * k;
  sum.green += p.green * k;
  sum.blue += p.blue * k;
}

inline PremulPixel SampleBilinear(const PF_EffectWorld& src, double u, double v, AlphaMode mode) {
  const double fx = u - 0.5, fy = v - 0.5;
  const double x0f = std::floor(fx), y0f = std::floor(fy);
  PremulPixel sum;
  if (!(x0f >= -1 && x0f < src.width && y0f >= -1 && y0f < src.height)) return sum;
  const A_long x0 = A_long(x0f), y0 = A_long(y0f);
  const float tx = float(fx - x0f), ty = float(fy - y0f);
  const float wx[2] = {1 - tx, tx};
  const float wy[2] = {1 - ty, ty};
  for (int j = 0; j < 2; ++j) {
    const A_long y = y0 + j;
    if (y < 0 || y >= src.height || wy[j] == 0) continue;
    const PF_Pixel8* row = PixelRow8(src, y);
    for (int i = 0; i < 2; ++i) {
      const A_long x = x0 + i;
      if (x < 0 || x >= src.width || wx[i] == 0) continue;
      AddWeighted(sum, row[x], wx[i] * wy[j], mode);
    }
  }
  return sum;
}

} // namespace minihost
