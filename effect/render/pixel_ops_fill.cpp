#include "render/pixel_ops_fill.h"

#include <mutex>

namespace ravelline {
namespace {

// Serialises the three-byte write of DetectFillColor across the host's
// iteration threads; it guards no state of its own.
std::mutex& DetectedColorLock() {
  static std::mutex lock;
  return lock;
}

} // namespace

PF_Err DetectFillColor(void* refcon, A_long /*x*/, A_long /*y*/, PF_Pixel* in, PF_Pixel* /*out*/) {
  auto* color = static_cast<PF_Pixel*>(refcon);
  if (color == nullptr || in == nullptr || in->alpha == 0) return PF_Err_NONE;
  const PF_Pixel detected = DetectedColor(*in);
  std::lock_guard guard(DetectedColorLock());
  color->red = detected.red;
  color->green = detected.green;
  color->blue = detected.blue;
  return PF_Err_NONE;
}

PF_Err RecolorCoverage(void* refcon, A_long /*x*/, A_long /*y*/, PF_Pixel* in, PF_Pixel* out) {
  const auto* fill = static_cast<const PF_Pixel*>(refcon);
  if (fill == nullptr || in == nullptr || out == nullptr || in->alpha == 0) return PF_Err_NONE;
  *out = RecoloredPixel(*in, *fill);
  return PF_Err_NONE;
}

} // namespace ravelline
