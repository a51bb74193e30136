// The canvas for one drawing: a cairo ARGB32 image surface with a context on
// it, and the host records through which it reports problems. Copy moves the
// finished drawing into a host world, turning cairo's premultiplied words into
// the host's straight-alpha pixels one row per host iteration call.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "aegp_suites.h"
#include "host/host_units.h"
#include "host/suite_cache.h"
#include "pf_effect.h"

namespace ravelline {

// What every row of Copy is handed; read only.
struct CopyRefcon {
  PF_EffectWorld* world;
  const A_u_char* pixels; // first byte of the surface
  A_long stride;          // bytes between surface rows
};

// Canvas words are native 32-bit ARGB: alpha in bits 24-31, then red, green,
// blue, colour premultiplied by alpha.
inline uint32_t WordAlpha(uint32_t word) { return word >> 24; }
inline uint32_t WordRed(uint32_t word) { return (word >> 16) & 0xFF; }
inline uint32_t WordGreen(uint32_t word) { return (word >> 8) & 0xFF; }
inline uint32_t WordBlue(uint32_t word) { return word & 0xFF; }

// Channel x 255 / alpha, remainder dropped, at most 255. Alpha must not be 0.
inline A_u_char StraightChannel8(uint32_t channel, uint32_t alpha) {
  return A_u_char(std::min<uint32_t>(255, channel * 255 / alpha));
}

// One canvas word into an 8 bpc pixel: alpha always; colour only where alpha
// is above 0 (a transparent word leaves the pixel's colour bytes as they were).
inline void UnpremultiplyTo8(uint32_t word, PF_Pixel& pixel) {
  const uint32_t alpha = WordAlpha(word);
  pixel.alpha = A_u_char(alpha);
  if (alpha == 0) return;
  pixel.red = StraightChannel8(WordRed(word), alpha);
  pixel.green = StraightChannel8(WordGreen(word), alpha);
  pixel.blue = StraightChannel8(WordBlue(word), alpha);
}

// One canvas word into a float pixel; a transparent word writes nothing. The
// alpha is stored first and read back, as stored, for the colour; nothing is
// clamped.
inline void UnpremultiplyToFloat(uint32_t word, PF_PixelFloat& pixel) {
  const uint32_t alpha = WordAlpha(word);
  if (alpha == 0) return;
  constexpr double c = kByteToUnit;
  pixel.alpha = float(alpha * c);
  const double a = pixel.alpha;
  pixel.red = float((WordRed(word) / a) * c);
  pixel.green = float(WordGreen(word) * (c / a));
  pixel.blue = float(WordBlue(word) * (c / a));
}

inline const uint32_t* CanvasRow(const CopyRefcon& copy, A_long y) {
  return reinterpret_cast<const uint32_t*>(copy.pixels + A_long(copy.stride * y));
}

template <typename Pixel>
inline Pixel* WorldRow(const PF_EffectWorld& world, A_long y) {
  return reinterpret_cast<Pixel*>(reinterpret_cast<char*>(world.data) + A_long(world.rowbytes * y));
}

// AEGP_IterateGeneric callbacks, refcon CopyRefcon*, one destination row each.
inline A_Err CopyRow8(void* refcon, A_long /*thread_index*/, A_long y, A_long /*iterations*/) {
  const auto& copy = *static_cast<const CopyRefcon*>(refcon);
  const uint32_t* source = CanvasRow(copy, y);
  PF_Pixel* destination = WorldRow<PF_Pixel>(*copy.world, y);
  for (A_long x = 0; x < copy.world->width; ++x) UnpremultiplyTo8(source[x], destination[x]);
  return A_Err_NONE;
}

inline A_Err CopyRowFloat(void* refcon, A_long /*thread_index*/, A_long y, A_long /*iterations*/) {
  const auto& copy = *static_cast<const CopyRefcon*>(refcon);
  const uint32_t* source = CanvasRow(copy, y);
  PF_PixelFloat* destination = WorldRow<PF_PixelFloat>(*copy.world, y);
  for (A_long x = 0; x < copy.world->width; ++x) UnpremultiplyToFloat(source[x], destination[x]);
  return A_Err_NONE;
}

// The row function for a canvas format, or null (with `message` set) for a
// format that Copy does not convert.
inline AEGP_IterateGenericFunc CopyRowFor(PF_PixelFormat format, const char** message) {
  switch (format) {
  case PF_PixelFormat_ARGB32:
    return &CopyRow8;
  case PF_PixelFormat_ARGB128:
    return &CopyRowFloat;
  case PF_PixelFormat_ARGB64:
    *message = "Error: Cairo Copy passed bad PF_PixelFormat (16bpc)";
    return nullptr;
  default:
    *message = "Error: Cairo Copy passed bad PF_PixelFormat";
    return nullptr;
  }
}

class Cairo {
 public:
  // A canvas of width x height pixels, fully transparent, with opaque white as
  // source. Invalid arguments or a context in error leave it not valid, with a
  // text in out_data (when given).
  Cairo(A_long width, A_long height, PF_InData* in_data, PF_OutData* out_data);
  Cairo(const Cairo&) = delete;
  Cairo& operator=(const Cairo&) = delete;

  // Copies the drawing into `world` (at most the canvas's size; 8 bpc for this
  // canvas) through AEGP_IterateGeneric of `suites`' "AEGP Iterate Suite" 1.
  PF_Err Copy(PF_EffectWorld* world, HostSuiteCache& suites);

  // Reads the context's status into `status` and returns it.
  cairo_status_t UpdateStatus();

  bool valid() const { return valid_; }
  cairo_t* context() const { return context_.get(); }
  cairo_surface_t* surface() const { return surface_.get(); }
  cairo_status_t status() const { return status_; }
  PF_PixelFormat pixel_format() const { return pixel_format_; }

 private:
  struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  };
  struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
  };

  bool valid_ = false;
  PF_InData* in_data_ = nullptr;
  PF_OutData* out_data_ = nullptr;
  PF_PixelFormat pixel_format_ = 0;
  cairo_status_t status_ = CAIRO_STATUS_SUCCESS;
  // Declared in this order so that the context goes before its surface.
  std::unique_ptr<cairo_surface_t, SurfaceRelease> surface_;
  std::unique_ptr<cairo_t, ContextRelease> context_;
};

} // namespace ravelline
