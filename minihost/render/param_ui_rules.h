// The rules the host keeps when a module works on its parameters during a
// command, each recorded as a violation where the module breaks it, as a
// leaked handle is:
// - PF_UpdateParamUI takes a copy of a parameter's record, never the host's
//   own record in the command's params[], never for parameter 0 (the input
//   layer), and changes no UI flag but PF_PUI_DISABLED;
// - AEGP_SetDynamicStreamFlag with undoable false sets no flag but
//   AEGP_DynStreamFlag_HIDDEN;
// - a value written into params[] during PF_Cmd_UPDATE_PARAMS_UI does not
//   reach the project: values reach it only through stream writes.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "aegp_types.h"
#include "minihost/project.h"
#include "pf_params.h"

namespace minihost {

class Host;
class ParamArray;

// What PF_UpdateParamUI does with the record `def` a module passed for
// parameter `index`, which the project holds as `param`: the violations the
// call commits, whether it is refused, and otherwise the UI flags the
// parameter takes (only its PF_PUI_DISABLED bit from `def`).
struct ParamUiUpdate {
  std::vector<std::string> violations;
  bool refused = false;
  PF_ParamUIFlags ui_flags = 0;
};
ParamUiUpdate JudgeParamUiUpdate(PF_ParamIndex index, const EffectParam& param, const PF_ParamDef& def,
                                 bool host_record);

// The violation AEGP_SetDynamicStreamFlag commits by setting `flag` on
// parameter `index` (with `undoable` as given); empty when the rule allows it.
std::string DynamicFlagViolation(PF_ParamIndex index, AEGP_DynStreamFlags flag, bool undoable);

// The params arrays of the commands a host has in flight.
class ParamsInFlight {
 public:
  explicit ParamsInFlight(Host& /*host*/) {}
  // Whether `def` points at a record of an array in flight.
  bool HoldsRecord(const PF_ParamDef* def) const;

 private:
  friend class HandedParams;
  mutable std::mutex mutex_;
  std::vector<const ParamArray*> arrays_;
};

// `params` handed to the module for the length of one command: in flight
// while it lives.
class HandedParams {
 public:
  HandedParams(Host& host, const ParamArray& params);
  ~HandedParams();
  HandedParams(const HandedParams&) = delete;
  HandedParams& operator=(const HandedParams&) = delete;

 private:
  ParamsInFlight& in_flight_;
  const ParamArray& params_;
};

// Records a violation for every entry of `params` the module changed during
// PF_Cmd_UPDATE_PARAMS_UI. The project never sees the change: the array is
// the command's own.
void RecordParamsWrittenDuringUiUpdate(Host& host, const ParamArray& params);

} // namespace minihost
