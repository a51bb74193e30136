// Guide painting: a unit world's red, green and blue set to one guide colour,
// one column per call of the host's generic iteration. Alpha stays, so the
// unit keeps its shape and a transparent world stays invisible.
#pragma once

#include "aegp_suites.h"
#include "pf_world.h"
#include "render/pixel_ops_address.h"

namespace ravelline {

struct GuideColor {
  A_u_char red, green, blue;
};

inline constexpr GuideColor kGuideRed{255, 0, 0};
inline constexpr GuideColor kGuideGreen{0, 255, 0};
inline constexpr GuideColor kGuideBlue{0, 0, 255};
inline constexpr GuideColor kGuideMagenta{255, 0, 255};
inline constexpr GuideColor kGuideYellow{255, 255, 0};

inline void PaintPixel(PF_Pixel& pixel, GuideColor color) {
  pixel.red = color.red;
  pixel.green = color.green;
  pixel.blue = color.blue;
}

inline void PaintColumnOf(const PF_EffectWorld& world, A_long column, GuideColor color) {
  for (A_long row = 0; row < world.height; ++row) PaintPixel(*PixelAt(world, column, row), color);
}

// AEGP_IterateGeneric callback, refcon PF_EffectWorld*; column i. Returns 0.
// Its five instances are named below.
template <GuideColor color>
A_Err PaintColumn(void* refcon, A_long /*thread_index*/, A_long i, A_long /*iterations*/) {
  const auto* world = static_cast<const PF_EffectWorld*>(refcon);
  if (world != nullptr) PaintColumnOf(*world, i, color);
  return A_Err_NONE;
}

inline constexpr AEGP_IterateGenericFunc PaintColumnRed = &PaintColumn<kGuideRed>;
inline constexpr AEGP_IterateGenericFunc PaintColumnGreen = &PaintColumn<kGuideGreen>;
inline constexpr AEGP_IterateGenericFunc PaintColumnBlue = &PaintColumn<kGuideBlue>;
inline constexpr AEGP_IterateGenericFunc PaintColumnMagenta = &PaintColumn<kGuideMagenta>;
inline constexpr AEGP_IterateGenericFunc PaintColumnYellow = &PaintColumn<kGuideYellow>;

} // namespace ravelline
