#pragma once

#include "pf_effect.h"

namespace ravelline {

// Declares the effect's parameters to the host, in list order.
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data);

} // namespace ravelline
