#include "params/about.h"

namespace ravelline {

PF_Err About(PF_InData*, PF_OutData*) { return PF_Err_NONE; }

} // namespace ravelline
