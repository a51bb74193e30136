#include "params/user_changed_param.h"

namespace ravelline {

PF_Err UserChangedParam(PF_InData*, PF_UserChangedParamExtra*) { return PF_Err_NONE; }

} // namespace ravelline
