// Pixel formulas of compositing. Destination worlds hold straight colour; a
// source world holds straight or premultiplied colour, as the mode flags of
// the call that composites it say. The formulas work on premultiplied values
// (0 to 255, colour already multiplied by alpha / 255) so that partly
// transparent pixels mix without dark fringes.
#pragma once

#include <algorithm>

#include "pf_world.h"

namespace minihost {

// An 8-bit pixel as the float pixel of the same colour (channels 0 to 1).
inline PF_PixelFloat ToFloatPixel(const PF_Pixel8& p) {
  constexpr float k = 1.0f / 255.0f;
  return PF_PixelFloat{p.alpha * k, p.red * k, p.green * k, p.blue * k};
}

struct PremulPixel {
  float alpha = 0, red = 0, green = 0, blue = 0;
};

inline PremulPixel Premultiply(const PF_Pixel8& p) {
  const float a = p.alpha * (1.0f / 255.0f);
  return PremulPixel{float(p.alpha), p.red * a, p.green * a, p.blue * a};
}

// How a source world holds its colour: the alpha flag of a call's mode flags,
// PF_MF_Alpha_PREMUL (0) or PF_MF_Alpha_STRAIGHT (1).
enum class AlphaMode { kPremultiplied, kStraight };

inline AlphaMode AlphaModeOf(PF_ModeFlags flags) {
  return (flags & PF_MF_Alpha_STRAIGHT) != 0 ? AlphaMode::kStraight : AlphaMode::kPremultiplied;
}

// A source pixel as premultiplied values: straight colour is multiplied by
// its alpha, premultiplied colour is taken as it stands (a colour above its
// alpha, which no premultiplied pixel holds, then comes out too bright).
inline PremulPixel SourcePixel(const PF_Pixel8& p, AlphaMode mode) {
  if (mode == AlphaMode::kStraight) return Premultiply(p);
  return PremulPixel{float(p.alpha), float(p.red), float(p.green), float(p.blue)};
}

inline A_u_char RoundToByte(float v) { return A_u_char(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

// Back to straight colour, rounded; an alpha that rounds to 0 gives
// transparent black.
inline PF_Pixel8 Unpremultiply(const PremulPixel& p) {
  const A_u_char alpha = RoundToByte(p.alpha);
  if (alpha == 0) return PF_Pixel8{0, 0, 0, 0};
  const float k = 255.0f / p.alpha;
  return PF_Pixel8{alpha, RoundToByte(p.red * k), RoundToByte(p.green * k), RoundToByte(p.blue * k)};
}

inline void Accumulate(PremulPixel& sum, const PremulPixel& p) {
  sum.alpha += p.alpha;
  sum.red += p.red;
  sum.green += p.green;
  sum.blue += p.blue;
}

inline PremulPixel Scale(const PremulPixel& p, float k) {
  return PremulPixel{p.alpha * k, p.red * k, p.green * k, p.blue * k};
}

// `top` over `bottom`: the Porter-Duff over of premultiplied pixels.
inline PremulPixel Over(const PremulPixel& top, const PremulPixel& bottom) {
  const float k = 1.0f - top.alpha * (1.0f / 255.0f);
  return PremulPixel{top.alpha + bottom.alpha * k, top.red + bottom.red * k, top.green + bottom.green * k,
                     top.blue + bottom.blue * k};
}

// The source, scaled by `opacity` (0 to 1), in front of the destination. A
// source that adds nothing leaves the destination exactly as it was.
inline PF_Pixel8 CompositeInFront(const PremulPixel& src, float opacity, const PF_Pixel8& dst) {
  if (src.alpha * opacity <= 0.0f) return dst;
  if (dst.alpha == 0) return Unpremultiply(Scale(src, opacity)); // over nothing: the same value, sooner
  return Unpremultiply(Over(Scale(src, opacity), Premultiply(dst)));
}

// The source, scaled by `opacity`, behind the destination.
inline PF_Pixel8 CompositeBehind(const PremulPixel& src, float opacity, const PF_Pixel8& dst) {
  if (src.alpha * opacity <= 0.0f || dst.alpha == 255) return dst;
  return Unpremultiply(Over(Premultiply(dst), Scale(src, opacity)));
}

// The source, scaled by `opacity`, replacing the destination.
inline PF_Pixel8 CompositeCopy(const PremulPixel& src, float opacity, const PF_Pixel8& /*dst*/) {
  return Unpremultiply(Scale(src, opacity));
}

inline bool TransferModeSupported(PF_TransferMode mode) {
  return mode == PF_Xfer_IN_FRONT || mode == PF_Xfer_BEHIND || mode == PF_Xfer_COPY;
}

inline PF_Pixel8 Composite(PF_TransferMode mode, const PremulPixel& src, float opacity, const PF_Pixel8& dst) {
  switch (mode) {
  case PF_Xfer_COPY:
    return CompositeCopy(src, opacity, dst);
  case PF_Xfer_BEHIND:
    return CompositeBehind(src, opacity, dst);
  default:
    return CompositeInFront(src, opacity, dst);
  }
}

inline float OpacityOf(const PF_CompositeMode& mode) { return mode.opacity * (1.0f / 255.0f); }

} // namespace minihost
