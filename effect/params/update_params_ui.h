#pragma once

#include "pf_effect.h"

namespace ravelline {

// First-use fill colour, enabled and hidden state of the parameters.
PF_Err UpdateParamsUI(PF_InData* in_data, PF_ParamDef* params[]);

} // namespace ravelline
