/*
 * Counts the cores in this process's affinity mask, or the online processors if the mask can't be
 * read; never fewer than one.
 */
#include "tools/ravelline_render/run/cores.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace ravelline_render {

int UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

} // namespace ravelline_render
