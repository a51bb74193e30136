#pragma once

#include "pf_effect.h"

namespace ravelline {

// Answers a click on the detect-fill-colour button.
PF_Err UserChangedParam(PF_InData* in_data, PF_UserChangedParamExtra* extra);

} // namespace ravelline
