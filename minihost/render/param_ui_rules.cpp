/*
 * Checks a module's parameter calls against the host's rules and reports each break as a text
 * violation. JudgeParamUiUpdate refuses a call for parameter 0, for a record from params[], or for
 * a record of another type. Otherwise it records any flag violation but still takes only the
 * DISABLED bit from the module. ParamsInFlight lists the arrays whose HandedParams is alive, under
 * one mutex, so that HoldsRecord can tell whether a pointer is one of the host's own records.
 * RecordParamsWrittenDuringUiUpdate turns ChangedEntries into violations.
 */
#include "minihost/render/param_ui_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "minihost/host.h"
#include "minihost/render/param_array.h"

namespace minihost {
namespace {

std::string Hex(std::uint32_t flags) {
  char text[16];
  // Sixteen bytes hold "0x", up to eight hex digits and the terminator, so any 32-bit value fits.
  std::snprintf(text, sizeof(text), "0x%x", unsigned(flags));
  return text;
}

} // namespace

ParamUiUpdate JudgeParamUiUpdate(PF_ParamIndex index, const EffectParam& param, const PF_ParamDef& def,
                                 bool host_record) {
  ParamUiUpdate update;
  update.ui_flags = param.ui_flags;
  const std::string call = "PF_UpdateParamUI for parameter " + std::to_string(index);
  // Each refusal returns the update with the project's current UI flags, so a refused call changes
  // nothing.
  auto refuse = [&update](std::string violation) {
    update.violations.push_back(std::move(violation));
    update.refused = true;
    return update;
  };
  // The checks run in order and the first refusal ends the call, so a host record passed for
  // parameter 0 reports only the index rule.
  if (index == 0) return refuse(call + ", the input layer, whose UI is not the module's to change");
  if (host_record) return refuse(call + " with the host's own record from params[]: the module must pass a copy");
  if (def.param_type != param.def.param_type) {
    return refuse(call + " with a record of type " + std::to_string(def.param_type) +
                  ", not a copy of the parameter (type " + std::to_string(param.def.param_type) + ")");
  }
  // XOR keeps the bits that differ; masking out PF_PUI_DISABLED leaves only the changes the rule
  // forbids.
  if (((def.ui_flags ^ param.ui_flags) & ~PF_ParamUIFlags(PF_PUI_DISABLED)) != 0) {
    update.violations.push_back(call + " changes ui_flags " + Hex(std::uint32_t(param.ui_flags)) + " to " +
                                Hex(std::uint32_t(def.ui_flags)) + ": only PF_PUI_DISABLED may change");
  }
  // Every bit but PF_PUI_DISABLED keeps its project value and that one bit comes from the record,
  // so forbidden changes are reported but never applied.
  update.ui_flags = (param.ui_flags & ~PF_ParamUIFlags(PF_PUI_DISABLED)) | (def.ui_flags & PF_PUI_DISABLED);
  return update;
}

std::string DynamicFlagViolation(PF_ParamIndex index, AEGP_DynStreamFlags flag, bool undoable) {
  // An empty string means the call breaks no rule.
  if (undoable || flag == AEGP_DynStreamFlag_HIDDEN) return {};
  return "AEGP_SetDynamicStreamFlag of flag " + Hex(flag) + " on parameter " + std::to_string(index) +
         " with undoable false: only AEGP_DynStreamFlag_HIDDEN may be set without undo";
}

bool ParamsInFlight::HoldsRecord(const PF_ParamDef* def) const {
  std::lock_guard lock(mutex_);
  return std::any_of(arrays_.begin(), arrays_.end(), [def](const ParamArray* array) { return array->Holds(def); });
}

HandedParams::HandedParams(Host& host, const ParamArray& params)
    : in_flight_(host.State<ParamsInFlight>()), params_(params) {
  std::lock_guard lock(in_flight_.mutex_);
  in_flight_.arrays_.push_back(&params_);
}

HandedParams::~HandedParams() {
  std::lock_guard lock(in_flight_.mutex_);
  auto& arrays = in_flight_.arrays_;
  // Erases the one entry the constructor pushed for this array, so the arrays in flight are
  // exactly those whose HandedParams is alive.
  arrays.erase(std::find(arrays.begin(), arrays.end(), &params_));
}

void RecordParamsWrittenDuringUiUpdate(Host& host, const ParamArray& params) {
  for (const PF_ParamIndex index : params.ChangedEntries()) {
    host.accounting().Violation("params[" + std::to_string(index) +
                                "] changed during PF_Cmd_UPDATE_PARAMS_UI: a value reaches the project only through "
                                "a stream write");
  }
}

} // namespace minihost
