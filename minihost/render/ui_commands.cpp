#include "minihost/render/ui_commands.h"

#include "minihost/host.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/param_array.h"
#include "minihost/render/param_ui_rules.h"
#include "minihost/streams/stream_values.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

bool ValidIndex(Host& host, PF_ParamIndex index) { return host.project().effect.ParamAt(index) != nullptr; }

PF_Err SendWithParams(Host& host, PF_Cmd cmd, void* extra) {
  host.PrepareCommandRecords();
  const double seconds = Seconds(HostCompTime(host));
  ParamArray params(host.project().effect, seconds, nullptr);
  PF_Err err = PF_Err_NONE;
  {
    HandedParams handed(host, params);
    err = host.SendCommand(cmd, params.data(), nullptr, extra);
  }
  if (cmd == PF_Cmd_UPDATE_PARAMS_UI) RecordParamsWrittenDuringUiUpdate(host, params);
  return err;
}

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
  EffectParam& param = host.project().effect.params[size_t(index)];
  const size_t size = ValueSize(param.def.param_type);
  if (size == 0 || value.size() != size) return PF_Err_BAD_CALLBACK_PARAM;
  {
    const auto writing = host.WriteProject("a parameter's new value");
    if (!writing.owns_lock()) return PF_Err_BAD_CALLBACK_PARAM;
    param.value.Set(std::move(value));
  }
  PF_Err err = PF_Err_NONE;
  if ((param.def.flags & PF_ParamFlag_SUPERVISE) != 0) err = SendUserChangedParam(host, index);
  if (err == PF_Err_NONE) err = SendUpdateParamsUI(host);
  return err;
}

} // namespace minihost
