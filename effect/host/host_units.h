// The units the host's records come in: 8-bit channels and downsample ratios.
#pragma once

#include "pf_basic.h"

namespace ravelline {

// One step of an 8-bit channel as a fraction of full scale (1/255).
inline constexpr double kByteToUnit = 0.00392156862745098;

// The downsample factor numerator / denominator as 64-bit floats.
inline double DownsampleFactor(const PF_RationalScale& scale) { return double(scale.num) / double(scale.den); }

} // namespace ravelline
