// The `params` array a command carries: a copy of every declared parameter
// definition with its value at the command's composition time written in and
// its current UI flags, and params[0] holding the input layer's world.
//
// The copies point at the host's own copies of popup choices and checkbox and
// button labels. The array owns its records; it lives for one command, and
// keeps what it handed over so that it can tell what the module changed.
#pragma once

#include <vector>

#include "minihost/project.h"
#include "pf_params.h"

namespace minihost {

// One parameter's definition as a command receives it at `comp_seconds`:
// fs_d.value, ad.value (16.16 degrees), bd.value, pd.value or cd.value.
PF_ParamDef ParamDefAt(const EffectParam& param, double comp_seconds);

class ParamArray {
 public:
  // `input` (may be null: no pixels) becomes params[0].u.ld.
  ParamArray(const EffectInstance& effect, double comp_seconds, const PF_EffectWorld* input);
  ParamArray(const ParamArray&) = delete;
  ParamArray& operator=(const ParamArray&) = delete;

  PF_ParamDef** data() { return pointers_.data(); }
  size_t size() const { return defs_.size(); }
  const PF_ParamDef& operator[](size_t index) const { return defs_[index]; }

  // Whether `def` points at one of this array's own records.
  bool Holds(const PF_ParamDef* def) const;
  // The indices whose entry differs from what was handed over: a record with
  // any byte changed, or a pointer in data() moved elsewhere.
  std::vector<PF_ParamIndex> ChangedEntries() const;

 private:
  std::vector<PF_ParamDef> defs_;
  std::vector<PF_ParamDef*> pointers_;
  std::vector<PF_ParamDef> handed_; // the records as handed over
};

} // namespace minihost
