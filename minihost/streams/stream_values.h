// Conversions between the effect parameters the project keeps and the stream
// values modules read and write: sliders and angles (degrees), checkboxes and
// popups are one-dimensional; colours are AEGP_ColorVal on 0..1 (alpha
// included) while the project keeps 0..255.
#pragma once

#include <cstdint>
#include <vector>

#include "aegp_types.h"
#include "minihost/project.h"

namespace minihost {

// OneD, COLOR, or NO_DATA for a parameter without a value stream (layer,
// button, group).
AEGP_StreamType StreamTypeOf(PF_ParamType type);

// The parameter's value at `comp_seconds`; false for a parameter without a
// value stream. Unused bytes of the value are zero.
bool StreamValueAt(const EffectParam& param, double comp_seconds, AEGP_StreamVal2* value);

// The project value a module's stream value stands for (checkbox 0 or 1,
// popup rounded, colour rounded to 0..255); false without a value stream.
bool ProjectValueFrom(const EffectParam& param, const AEGP_StreamVal2& value, std::vector<double>* out);

// 0..1 to 0..255, rounded to nearest and clamped.
std::uint8_t UnitToByte(double unit);

} // namespace minihost
