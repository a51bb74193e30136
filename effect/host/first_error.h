#pragma once

#include "pf_basic.h"

namespace ravelline {

// The first non-zero code wins: a later code counts only when none came before.
inline void KeepFirstError(PF_Err& err, PF_Err next) {
  if (err == PF_Err_NONE) err = next;
}

} // namespace ravelline
