#include "host/entry_points.h"

#include "host/global_setup.h"
#include "host/pipl.h"
#include "params/about.h"
#include "params/params_setup.h"
#include "params/update_params_ui.h"
#include "params/user_changed_param.h"
#include "render/render_frame.h"

using namespace ravelline;

PF_Err PluginDataEntryFunction(PF_PluginDataPtr inPtr, PF_PluginDataCB inPluginDataCallBackPtr,
                               SPBasicSuite* /*inSPBasicSuitePtr*/, const char* /*inHostName*/,
                               const char* /*inHostVersion*/) {
  return inPluginDataCallBackPtr(
      inPtr, reinterpret_cast<const A_u_char*>(kEffectName), reinterpret_cast<const A_u_char*>(kMatchName),
      reinterpret_cast<const A_u_char*>(kCategory), reinterpret_cast<const A_u_char*>(kEntryPointName), PF_Kind_EFFECT,
      kInterfaceMajor, kInterfaceMinor, kReservedInfo);
}

namespace {

PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra) {
  switch (cmd) {
  case PF_Cmd_ABOUT:
    return About(in_data, out_data);
  case PF_Cmd_GLOBAL_SETUP:
    return GlobalSetup(in_data, out_data);
  case PF_Cmd_PARAMS_SETUP:
    return ParamsSetup(in_data, out_data);
  case PF_Cmd_RENDER:
    // Renders of any instances run at once on the host's render threads, and
    // no lock is held while a render calls back into the host: a render waits
    // on the host (a checkout of a frame another thread is rendering), never
    // on another render. A render keeps all its state on its own stack.
    return RenderFrame(in_data, out_data, params, output);
  case PF_Cmd_USER_CHANGED_PARAM:
    return UserChangedParam(in_data, static_cast<PF_UserChangedParamExtra*>(extra));
  case PF_Cmd_UPDATE_PARAMS_UI:
    return UpdateParamsUI(in_data, params);
  default:
    return PF_Err_NONE;
  }
}

} // namespace

PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                  void* extra) {
  if (static_cast<uint32_t>(cmd) > PF_Cmd_QUERY_DYNAMIC_FLAGS) return PF_Err_NONE;
  try {
    return Dispatch(cmd, in_data, out_data, params, output, extra);
  } catch (int code) {
    return code;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}
