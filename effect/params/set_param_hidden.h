#pragma once

#include "aegp_types.h"
#include "host/suite_cache.h"

namespace ravelline {

// Sets or clears the hidden flag of one parameter stream of the effect. The
// change is not entered into the host's undo history.
PF_Err SetParamHidden(HostSuiteCache& suites, PF_ParamIndex index, AEGP_EffectRefH effect, bool hidden);

} // namespace ravelline
