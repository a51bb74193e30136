#include "params/update_params_ui.h"

namespace ravelline {

PF_Err UpdateParamsUI(PF_InData*, PF_ParamDef**) { return PF_Err_NONE; }

} // namespace ravelline
