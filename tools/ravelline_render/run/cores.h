// How many cores the tool may use: those this process is allowed to run on
// (its CPU affinity, which a container or `taskset` narrows), at least one.
#pragma once

namespace ravelline_render {

int UsableCores();

} // namespace ravelline_render
