#pragma once

#include "pf_effect.h"

namespace ravelline {

// Declares the effect's version and global flags; Premiere Pro is told that
// the effect is obsolete there.
PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data);

} // namespace ravelline
