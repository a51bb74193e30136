#include "host/render_lock.h"

namespace ravelline {
namespace {
std::recursive_mutex render_mutex; // created at load, destroyed at unload
} // namespace

std::recursive_mutex& RenderMutex() { return render_mutex; }

} // namespace ravelline
