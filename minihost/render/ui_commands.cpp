/*
 * Sends the effect-control commands to the current target instance, each with a params array built
 * at the target's composition time. SetParamValue checks the index and value size, writes the
 * value under the project's write lock, then reports it with USER_CHANGED_PARAM when supervised
 * and follows with UPDATE_PARAMS_UI.
 */
#include "minihost/render/ui_commands.h"

#include "minihost/host.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/param_array.h"
#include "minihost/render/param_ui_rules.h"
#include "minihost/streams/stream_values.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

EffectParam* TargetParam(Host& host, PF_ParamIndex index) {
  EffectInstance* effect = CurrentTarget(host).effect;
  return effect != nullptr ? effect->ParamAt(index) : nullptr;
}

bool ValidIndex(Host& host, PF_ParamIndex index) { return TargetParam(host, index) != nullptr; }

// Command records are prepared before the target is checked; with no target effect nothing is
// sent.
PF_Err SendWithParams(Host& host, PF_Cmd cmd, void* extra) {
  host.PrepareCommandRecords();
  const HostTarget target = CurrentTarget(host);
  if (target.effect == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  ParamArray params(*target.effect, Seconds(target.comp_time), nullptr);
  PF_Err err = PF_Err_NONE;
  {
    HandedParams handed(host, params);
    // The params are handed only for the send; writes into them are recorded after that scope
    // ends.
    err = host.SendCommand(cmd, params.data(), nullptr, extra);
  }
  if (cmd == PF_Cmd_UPDATE_PARAMS_UI) RecordParamsWrittenDuringUiUpdate(host, params);
  return err;
}

// 0 marks a type that cannot be set this way: a one-dimensional stream takes 1 value, a colour 4.
size_t ValueSize(PF_ParamType type) {
  switch (StreamTypeOf(type)) {
  case AEGP_StreamType_OneD:
    return 1;
  case AEGP_StreamType_COLOR:
    return 4;
  default:
    return 0;
  }
}

} // namespace

PF_Err SendUpdateParamsUI(Host& host) { return SendWithParams(host, PF_Cmd_UPDATE_PARAMS_UI, nullptr); }

PF_Err SendUserChangedParam(Host& host, PF_ParamIndex index) {
  if (!ValidIndex(host, index)) return PF_Err_INVALID_INDEX;
  PF_UserChangedParamExtra extra{index};
  return SendWithParams(host, PF_Cmd_USER_CHANGED_PARAM, &extra);
}

PF_Err SetParamValue(Host& host, PF_ParamIndex index, std::vector<double> value) {
  if (!ValidIndex(host, index)) return PF_Err_INVALID_INDEX;
  EffectParam& param = *TargetParam(host, index);
  const size_t size = ValueSize(param.def.param_type);
  // A colour given 3 values, for example, is rejected before anything is written.
  if (size == 0 || value.size() != size) return PF_Err_BAD_CALLBACK_PARAM;
  {
    const auto writing = host.WriteProject("a parameter's new value");
    if (!writing.owns_lock()) return PF_Err_BAD_CALLBACK_PARAM;
    // The write lock is released at the end of this block, before any command goes to the module.
    param.value.Set(std::move(value));
  }
  PF_Err err = PF_Err_NONE;
  // An error from the supervised report skips UPDATE_PARAMS_UI and becomes the result.
  if ((param.def.flags & PF_ParamFlag_SUPERVISE) != 0) err = SendUserChangedParam(host, index);
  if (err == PF_Err_NONE) err = SendUpdateParamsUI(host);
  return err;
}

} // namespace minihost
