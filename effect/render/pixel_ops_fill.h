// The fill colour's two pixel operations, run by the host's 8-bit iteration:
// picking the fill colour up from the layer's pixels, and turning the white
// coverage of the fill pass into the fill colour.
#pragma once

#include <mutex>

#include "host/host_units.h"
#include "pf_basic.h"

namespace ravelline {

// 254.99998 as a single-precision value (254.99998474121094): an opaque
// channel of 255 lands just below 255 and is truncated to 254. (For some other
// alphas, 25 among them, a channel equal to its alpha reaches 255.)
inline constexpr float kDetectScaleNumerator = 254.99998f;

// The scale that turns a premultiplied-looking channel back into a colour
// level; alpha must not be 0.
inline float DetectScale(A_u_char alpha) { return kDetectScaleNumerator / float(alpha); }

// One channel times the scale, in single precision: 255 at or above 255,
// truncated when positive, 0 otherwise (a value that is not a number too).
inline A_u_char DetectedChannel(A_u_char channel, float scale) {
  const float value = float(channel) * scale;
  if (value >= 255.0f) return 255;
  if (value > 0.0f) return A_u_char(value);
  return 0;
}

// The colour a non-transparent pixel stands for; alpha is the pixel's own.
inline PF_Pixel DetectedColor(const PF_Pixel& in) {
  const float scale = DetectScale(in.alpha);
  return PF_Pixel{in.alpha, DetectedChannel(in.red, scale), DetectedChannel(in.green, scale),
                  DetectedChannel(in.blue, scale)};
}

// (red x alpha) div 255, formed as a 64-bit float product with 1/255 and
// truncated (equal to the integer quotient for every pair of bytes).
inline A_u_char CoverageAlpha(A_u_char red, A_u_char alpha) {
  return A_u_char(double(A_long(red) * A_long(alpha)) * kByteToUnit);
}

// A drawn pixel (alpha above 0) recoloured: the coverage as alpha, the fill
// colour's red, green and blue.
inline PF_Pixel RecoloredPixel(const PF_Pixel& in, const PF_Pixel& fill) {
  return PF_Pixel{CoverageAlpha(in.red, in.alpha), fill.red, fill.green, fill.blue};
}

// The refcon of DetectFillColor. `color` comes first, so the record starts
// with the PF_Pixel it carries; (y, x) is the pixel that last wrote it, and
// only a pixel later in row-major order may write it again, so the result is
// the last non-transparent pixel whatever the host's threads do.
struct FillColorDetection {
  PF_Pixel color{}; // alpha kept; red, green, blue from the pixel at (y, x)
  A_long y = -1;    // -1 until a pixel writes the colour
  A_long x = -1;
  std::mutex lock; // guards the members above across the host's iteration threads
};

// Whether pixel (y, x) comes after (winner_y, winner_x) in row-major order.
inline bool ComesLaterInRowMajorOrder(A_long y, A_long x, A_long winner_y, A_long winner_x) {
  return y > winner_y || (y == winner_y && x > winner_x);
}

// Iteration callbacks. Both return PF_Err_NONE always.
//
// DetectFillColor (refcon: FillColorDetection*) writes the detected red,
// green and blue of a non-transparent in pixel into the refcon's colour when
// the pixel comes after the one that wrote it last; the out pixel and the
// colour's alpha are never written. The host may call it on several threads
// at once: the colour and its pixel change together under the record's lock.
PF_Err DetectFillColor(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);

// RecolorCoverage (refcon: PF_Pixel*, the fill colour) writes RecoloredPixel
// into the out pixel for every in pixel with alpha above 0; transparent pixels
// keep the out pixel as it is.
PF_Err RecolorCoverage(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);

} // namespace ravelline
