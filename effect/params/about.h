#pragma once

#include <string>

#include "pf_effect.h"

namespace ravelline {

// Writes the about text into out_data->return_msg through the host's ANSI
// sprintf. Premiere Pro is answered without a text.
PF_Err About(PF_InData* in_data, PF_OutData* out_data);

// The product name and version on one line, the description on the next,
// then an empty line.
std::string AboutText();

} // namespace ravelline
