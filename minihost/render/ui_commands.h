// The commands a host sends as the user works with the effect's controls.
// Each carries the params array at the host's frame (minihost/render/host_frame.h);
// params[0] carries no pixels outside a render. The host keeps its rules for
// parameter UI changes during them (minihost/render/param_ui_rules.h).
#pragma once

#include <vector>

#include "pf_effect.h"

namespace minihost {

class Host;

// PF_Cmd_UPDATE_PARAMS_UI. What the module writes into params[] stays there,
// recorded as a violation.
PF_Err SendUpdateParamsUI(Host& host);

// PF_Cmd_USER_CHANGED_PARAM for parameter `index`, with a PF_UserChangedParamExtra.
// PF_Err_INVALID_INDEX for an index outside the parameter list.
PF_Err SendUserChangedParam(Host& host, PF_ParamIndex index);

// The user sets parameter `index` to `value` (the project's form: one value,
// or alpha, red, green, blue on 0..255 for a colour): the value replaces any
// keyframes; a supervised parameter is reported with PF_Cmd_USER_CHANGED_PARAM;
// then PF_Cmd_UPDATE_PARAMS_UI follows. The first error is the result; a
// parameter without a value or a value of the wrong size gives
// PF_Err_BAD_CALLBACK_PARAM and changes nothing.
PF_Err SetParamValue(Host& host, PF_ParamIndex index, std::vector<double> value);

} // namespace minihost
