#pragma once

#include "pf_effect.h"

namespace ravelline {

// Renders every unit of the text at its own delayed time into output.
PF_Err RenderFrame(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);

} // namespace ravelline
