/*
 * Defines the two 8-bit iteration callbacks. Detection skips null or transparent pixels and
 * computes the colour outside the lock.
 */
#include "render/pixel_ops_fill.h"

namespace ravelline {

PF_Err DetectFillColor(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* /*out*/) {
  auto* detection = static_cast<FillColorDetection*>(refcon);
  if (detection == nullptr || in == nullptr || in->alpha == 0) return PF_Err_NONE;
  const PF_Pixel detected = DetectedColor(*in);
  std::lock_guard guard(detection->lock);
  // The stored position starts at (-1, -1), so any first pixel wins. With (2, 5) stored, pixel (2,
  // 4) is dropped and (3, 0) replaces it.
  if (!ComesLaterInRowMajorOrder(y, x, detection->y, detection->x)) return PF_Err_NONE;
  detection->color.red = detected.red;
  detection->color.green = detected.green;
  detection->color.blue = detected.blue;
  detection->y = y;
  detection->x = x;
  return PF_Err_NONE;
}

PF_Err RecolorCoverage(void* refcon, A_long /*x*/, A_long /*y*/, PF_Pixel* in, PF_Pixel* out) {
  const auto* fill = static_cast<const PF_Pixel*>(refcon);
  if (fill == nullptr || in == nullptr || out == nullptr || in->alpha == 0) return PF_Err_NONE;
  *out = RecoloredPixel(*in, *fill);
  return PF_Err_NONE;
}

} // namespace ravelline
