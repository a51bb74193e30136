/*
 * Builds the params array for one command. ParamDefAt copies each definition and writes in its
 * animated value at the given time. The constructor stores these copies together with a parallel
 * pointer array and a snapshot. ChangedEntries compares the records and the pointers against that
 * snapshot after the module has run.
 */
#include "minihost/render/param_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace minihost {
namespace {

// Rounds a channel and clamps it to 0 to 255: 255.6 gives 255, and -3 gives 0.
A_u_char ColorByte(double v) { return A_u_char(std::clamp(std::lround(v), 0L, 255L)); }

// An empty label or choice string is passed as null; the pointer stays valid only as long as the
// parameter's string does.
const A_char* TextOrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

} // namespace

PF_ParamDef ParamDefAt(const EffectParam& param, double comp_seconds) {
  PF_ParamDef def = param.def;
  def.ui_flags = param.ui_flags;
  // For every type, an empty value leaves the declared value in the copied definition as it is.
  const std::vector<double> v = param.value.At(comp_seconds);
  switch (def.param_type) {
  case PF_Param_FLOAT_SLIDER:
    if (!v.empty()) def.u.fs_d.value = v[0];
    break;
  case PF_Param_ANGLE:
    // Degrees become 16.16: 45.5 gives 45.5 * 65536 = 2981888.
    if (!v.empty()) def.u.ad.value = PF_Fixed(std::lround(v[0] * 65536.0));
    break;
  case PF_Param_CHECKBOX:
    if (!v.empty()) def.u.bd.value = v[0] != 0.0 ? 1 : 0;
    def.u.bd.u.nameptr = TextOrNull(param.choices_or_label);
    break;
  case PF_Param_POPUP:
    if (!v.empty()) def.u.pd.value = A_long(std::lround(v[0]));
    def.u.pd.u.namesptr = TextOrNull(param.choices_or_label);
    break;
  case PF_Param_COLOR:
    // A colour needs all four channels; with fewer, the declared colour stays.
    if (v.size() >= 4) def.u.cd.value = PF_Pixel{ColorByte(v[0]), ColorByte(v[1]), ColorByte(v[2]), ColorByte(v[3])};
    break;
  case PF_Param_BUTTON:
    def.u.button_d.u.namesptr = TextOrNull(param.choices_or_label);
    break;
  default:
    break;
  }
  return def;
}

ParamArray::ParamArray(const EffectInstance& effect, double comp_seconds, const PF_EffectWorld* input) {
  defs_.reserve(effect.params.size());
  for (const EffectParam& param : effect.params) defs_.push_back(ParamDefAt(param, comp_seconds));
  if (!defs_.empty()) {
    // The first slot always becomes the input layer, whatever type it was declared with; a null
    // input gives an all-zero layer definition.
    defs_[0].param_type = PF_Param_LAYER;
    defs_[0].u.ld = input != nullptr ? *input : PF_LayerDef{};
  }
  pointers_.reserve(defs_.size());
  // defs_ is complete before its addresses are taken, so no later push can move the records out
  // from under these pointers.
  for (PF_ParamDef& def : defs_) pointers_.push_back(&def);
  // The snapshot is taken once the array is ready to hand over, so it is what the module is
  // compared against.
  handed_ = defs_;
}

bool ParamArray::Holds(const PF_ParamDef* def) const {
  // std::less_equal gives a total order over pointers, so testing a pointer into some other array
  // is well defined.
  const std::less_equal<const PF_ParamDef*> not_after;
  return !defs_.empty() && not_after(defs_.data(), def) && not_after(def, &defs_.back());
}

std::vector<PF_ParamIndex> ParamArray::ChangedEntries() const {
  std::vector<PF_ParamIndex> changed;
  for (size_t i = 0; i < defs_.size(); ++i) {
    // A slot the module repointed counts as changed even when the record itself is untouched.
    if (pointers_[i] != &defs_[i] || std::memcmp(&defs_[i], &handed_[i], sizeof(PF_ParamDef)) != 0) {
      changed.push_back(PF_ParamIndex(i));
    }
  }
  return changed;
}

} // namespace minihost
