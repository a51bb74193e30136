// Hue rotation of a unit world, one column per call of the host's generic
// iteration. The matrix is the classic luma-preserving hue rotation, with the
// precision of every step fixed so that results are reproducible to the byte.
#pragma once

#include <cmath>

#include "host/host_units.h"
#include "pf_world.h"
#include "render/pixel_ops_address.h"

namespace ravelline {

// The refcon of HueRotateColumn. The render passes the same world twice.
struct HueRotateRefcon {
  PF_EffectWorld source;      // read
  PF_EffectWorld destination; // written
  double angle = 0;           // degrees
};

// 3.14159265359 / 180 as a 64-bit value.
inline constexpr double kRadiansPerDegree = 0.017453292519944444;

// Row-major coefficients: red' = red_from_red x R + red_from_green x G + ...
struct HueMatrix {
  double red_from_red, red_from_green, red_from_blue;
  double green_from_red, green_from_green, green_from_blue;
  double blue_from_red, blue_from_green, blue_from_blue;
};

// The angle is held in single precision before it becomes radians; cosine and
// sine are held in single precision and then used as 64-bit values. Each
// coefficient is formed constant first, then the cosine term, then the sine
// term; the blue row's 1.25 s is a single-precision product, and that row
// holds 0.3 and 0.588 where the others hold 0.299 and 0.587.
inline HueMatrix HueMatrixFor(double angle) {
  const double theta = double(float(angle)) * kRadiansPerDegree;
  const float sine = float(std::sin(theta));
  const double c = float(std::cos(theta));
  const double s = sine;
  return HueMatrix{
      0.299 + 0.701 * c + 0.168 * s,          0.587 - 0.587 * c + 0.33 * s,  0.114 - 0.114 * c - 0.497 * s,
      0.299 - 0.299 * c - 0.328 * s,          0.587 + 0.413 * c + 0.035 * s, 0.114 - 0.114 * c + 0.292 * s,
      0.299 - 0.3 * c + double(1.25f * sine), 0.587 - 0.588 * c - 1.05 * s,  0.114 + 0.886 * c - 0.203 * s,
  };
}

// A channel on 0..1 held in single precision.
inline double UnitChannel(A_u_char channel) { return float(channel * kByteToUnit); }

// A result held in single precision, clipped to 0..1 (not a number gives 0),
// scaled by 255 in single precision and truncated.
inline A_u_char HueResultByte(double value) {
  float unit = float(value);
  if (unit > 1.0f) {
    unit = 1.0f;
  } else if (!(unit >= 0.0f)) {
    unit = 0.0f;
  }
  return A_u_char(unit * 255.0f);
}

// One pixel through the matrix; alpha is kept. Red sums in the order R, G, B;
// green in the order G, R, B; blue in the order R, G, B.
inline PF_Pixel HueRotatedPixel(const PF_Pixel& in, const HueMatrix& m) {
  const double r = UnitChannel(in.red);
  const double g = UnitChannel(in.green);
  const double b = UnitChannel(in.blue);
  const double red = r * m.red_from_red + g * m.red_from_green + b * m.red_from_blue;
  const double green = g * m.green_from_green + r * m.green_from_red + b * m.green_from_blue;
  const double blue = r * m.blue_from_red + g * m.blue_from_green + b * m.blue_from_blue;
  return PF_Pixel{in.alpha, HueResultByte(red), HueResultByte(green), HueResultByte(blue)};
}

// Column `column` of `destination`, every row, from the same column of `source`.
inline void HueRotateColumnOf(const PF_EffectWorld& source, const PF_EffectWorld& destination, A_long column,
                              const HueMatrix& m) {
  for (A_long row = 0; row < destination.height; ++row) {
    *PixelAt(destination, column, row) = HueRotatedPixel(*PixelAt(source, column, row), m);
  }
}

// AEGP_IterateGeneric callback, refcon HueRotateRefcon*; column i. Returns 0.
A_Err HueRotateColumn(void* refcon, A_long thread_index, A_long i, A_long iterations);

} // namespace ravelline
