#include "params/params_setup.h"

namespace ravelline {

PF_Err ParamsSetup(PF_InData*, PF_OutData*) { return PF_Err_NONE; }

} // namespace ravelline
