/*
 * Converts between an effect parameter's project value and the AEGP stream value a module sees.
 * The parameter type picks a one-dimensional stream, a colour stream or no stream. Reading samples
 * the project value at a comp time; writing turns a module's value back into the project's vector
 * of numbers.
 */
#include "minihost/streams/stream_values.h"

#include <algorithm>
#include <cmath>

namespace minihost {

AEGP_StreamType StreamTypeOf(PF_ParamType type) {
  switch (type) {
  case PF_Param_FLOAT_SLIDER:
  case PF_Param_ANGLE:
  case PF_Param_CHECKBOX:
  case PF_Param_POPUP:
    return AEGP_StreamType_OneD;
  case PF_Param_COLOR:
    return AEGP_StreamType_COLOR;
  default:
    return AEGP_StreamType_NO_DATA;
  }
}

std::uint8_t UnitToByte(double unit) {
  // The negated test sends negatives, zero and NaN alike to 0. For example, 0.5 gives
  // lround(127.5) = 128 and 2.0 is clamped to 1.0, giving 255.
  if (!(unit > 0.0)) return 0; // NaN too
  return std::uint8_t(std::lround(std::min(unit, 1.0) * 255.0));
}

bool StreamValueAt(const EffectParam& param, double comp_seconds, AEGP_StreamVal2* value) {
  const AEGP_StreamType type = StreamTypeOf(param.def.param_type);
  if (type == AEGP_StreamType_NO_DATA) return false;
  const std::vector<double> v = param.value.At(comp_seconds);
  *value = AEGP_StreamVal2{};
  if (type == AEGP_StreamType_COLOR) {
    if (v.size() < 4) return false;
    // The project vector holds alpha, red, green, blue on 0..255, the order ProjectValueFrom
    // writes back; e.g. 255 becomes 1.0.
    value->color = AEGP_ColorVal{v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
    return true;
  }
  if (v.empty()) return false;
  value->one_d = v[0];
  return true;
}

bool ProjectValueFrom(const EffectParam& param, const AEGP_StreamVal2& value, std::vector<double>* out) {
  switch (param.def.param_type) {
  case PF_Param_FLOAT_SLIDER:
  case PF_Param_ANGLE:
    *out = {value.one_d};
    return true;
  case PF_Param_CHECKBOX:
    *out = {value.one_d != 0.0 ? 1.0 : 0.0};
    return true;
  case PF_Param_POPUP:
    *out = {std::round(value.one_d)};
    return true;
  case PF_Param_COLOR:
    *out = {double(UnitToByte(value.color.alphaF)), double(UnitToByte(value.color.redF)),
            double(UnitToByte(value.color.greenF)), double(UnitToByte(value.color.blueF))};
    return true;
  default:
    return false;
  }
}

} // namespace minihost
