#pragma once

#include <mutex>

namespace ravelline {

// Renders run one at a time in the process, across every instance.
std::recursive_mutex& RenderMutex();

} // namespace ravelline
