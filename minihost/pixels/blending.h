// Pixel formulas of the layer blend modes, on premultiplied values (0 to 255)
// as in compositing.h. A separable mode mixes straight colours cs (the layer)
// and cb (beneath) through B(cb, cs), and the result is composited source
// over, which in premultiplied values Cs = cs as, Cb = cb ab reads
//   Co = Cs (1 - ab) + Cb (1 - as) + as ab B(cb, cs),   ao = as + ab (1 - as).
// Where one side is transparent the other shows as it is. Each helper below
// gives Co for one channel in 0 to 255 units, with the alphas `as`, `ab` in
// 0 to 255 too; the as ab B term is written in premultiplied values so that
// no channel is divided by its alpha.
#pragma once

#include <algorithm>
#include <cmath>

#include "minihost/pixels/blend_mode.h"
#include "minihost/pixels/compositing.h"

namespace minihost {

constexpr float kInv255 = 1.0f / 255.0f;

// Co for a mode whose term as ab B(cb, cs) is `mixed` (0 to 255 units).
inline float SourceOverMixed(float cs, float cb, float as, float ab, float mixed) {
  return cs * (1.0f - ab * kInv255) + cb * (1.0f - as * kInv255) + mixed;
}

// B = cs cb: as ab cs cb = Cs Cb.
inline float MultiplyChannel(float cs, float cb, float as, float ab) {
  return SourceOverMixed(cs, cb, as, ab, cs * cb * kInv255);
}

// B = cs + cb - cs cb: the terms add up to Co = Cs + Cb - Cs Cb.
inline float ScreenChannel(float cs, float cb, float as, float ab) {
  return SourceOverMixed(cs, cb, as, ab, (cs * ab + cb * as - cs * cb) * kInv255);
}

// B = multiply(cs, 2 cb) where cb <= 1/2, screen(cs, 2 cb - 1) above: as ab B
// is 2 Cs Cb, or as ab - 2 (as - Cs)(ab - Cb).
inline float OverlayChannel(float cs, float cb, float as, float ab) {
  const float mixed = 2.0f * cb <= ab ? 2.0f * cs * cb : as * ab - 2.0f * (as - cs) * (ab - cb);
  return SourceOverMixed(cs, cb, as, ab, mixed * kInv255);
}

// B = max(cs, cb): as ab B = max(Cs ab, Cb as).
inline float LightenChannel(float cs, float cb, float as, float ab) {
  return SourceOverMixed(cs, cb, as, ab, std::max(cs * ab, cb * as) * kInv255);
}

// B = min(cs, cb): as ab B = min(Cs ab, Cb as).
inline float DarkenChannel(float cs, float cb, float as, float ab) {
  return SourceOverMixed(cs, cb, as, ab, std::min(cs * ab, cb * as) * kInv255);
}

// B = |cs - cb|: as ab B = |Cs ab - Cb as|.
inline float DifferenceChannel(float cs, float cb, float as, float ab) {
  return SourceOverMixed(cs, cb, as, ab, std::fabs(cs * ab - cb * as) * kInv255);
}

// Linear dodge: with B = cs + cb the terms add up to Co = Cs + Cb, which is
// then held to the result's alpha, so the straight colour stops at full.
inline float AddChannel(float cs, float cb, float ao) { return std::min(cs + cb, ao); }

template <typename Channel>
PremulPixel BlendSeparable(const PremulPixel& top, const PremulPixel& bottom, Channel channel) {
  const float as = top.alpha, ab = bottom.alpha;
  return PremulPixel{as + ab * (1.0f - as * kInv255), channel(top.red, bottom.red, as, ab),
                     channel(top.green, bottom.green, as, ab), channel(top.blue, bottom.blue, as, ab)};
}

// `top` blended onto `bottom` with `mode`; normal is Over itself.
inline PremulPixel Blend(BlendMode mode, const PremulPixel& top, const PremulPixel& bottom) {
  switch (mode) {
  case BlendMode::kAdd: {
    PremulPixel out = Over(top, bottom); // for the alpha
    out.red = AddChannel(top.red, bottom.red, out.alpha);
    out.green = AddChannel(top.green, bottom.green, out.alpha);
    out.blue = AddChannel(top.blue, bottom.blue, out.alpha);
    return out;
  }
  case BlendMode::kScreen:
    return BlendSeparable(top, bottom, ScreenChannel);
  case BlendMode::kMultiply:
    return BlendSeparable(top, bottom, MultiplyChannel);
  case BlendMode::kOverlay:
    return BlendSeparable(top, bottom, OverlayChannel);
  case BlendMode::kLighten:
    return BlendSeparable(top, bottom, LightenChannel);
  case BlendMode::kDarken:
    return BlendSeparable(top, bottom, DarkenChannel);
  case BlendMode::kDifference:
    return BlendSeparable(top, bottom, DifferenceChannel);
  default:
    return Over(top, bottom);
  }
}

// The source, scaled by `opacity` (0 to 1), blended onto the destination
// with `mode`. Normal gives exactly CompositeInFront; in every mode a source
// that adds nothing leaves the destination exactly as it was, and over a
// transparent destination the source shows as it is.
inline PF_Pixel8 CompositeBlended(BlendMode mode, const PremulPixel& src, float opacity, const PF_Pixel8& dst) {
  if (mode == BlendMode::kNormal) return CompositeInFront(src, opacity, dst);
  if (src.alpha * opacity <= 0.0f) return dst;
  if (dst.alpha == 0) return Unpremultiply(Scale(src, opacity));
  return Unpremultiply(Blend(mode, Scale(src, opacity), Premultiply(dst)));
}

} // namespace minihost
