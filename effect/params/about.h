#pragma once

#include "pf_effect.h"

namespace ravelline {

// Writes the about text into out_data->return_msg.
PF_Err About(PF_InData* in_data, PF_OutData* out_data);

} // namespace ravelline
