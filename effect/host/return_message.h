#pragma once

#include <string_view>

#include "pf_effect.h"

namespace ravelline {

// Places a diagnostic text in the host's message field, cut to 255 bytes.
void SetReturnMessage(std::string_view text, PF_OutData* out_data);

} // namespace ravelline
