// Owns one handle the host gave out and gives it back exactly once: through
// Release(), whose result the caller counts, or at destruction on any other
// way out (exceptions included), where the result is lost.
#pragma once

#include <utility>

#include "pf_basic.h"

namespace ravelline {

template <typename Handle, typename Dispose>
class HostHandle {
 public:
  explicit HostHandle(Dispose dispose) : dispose_(std::move(dispose)) {}
  ~HostHandle() { Release(); }
  HostHandle(const HostHandle&) = delete;
  HostHandle& operator=(const HostHandle&) = delete;

  Handle get() const { return handle_; }
  Handle* out() { return &handle_; } // where the host writes the new handle
  explicit operator bool() const { return handle_ != nullptr; }

  A_Err Release() {
    if (handle_ == nullptr) return A_Err_NONE;
    Handle handle = std::exchange(handle_, nullptr);
    return dispose_(handle);
  }

 private:
  Handle handle_ = nullptr;
  Dispose dispose_;
};

template <typename Handle, typename Dispose>
HostHandle<Handle, Dispose> MakeHostHandle(Dispose dispose) {
  return HostHandle<Handle, Dispose>(std::move(dispose));
}

} // namespace ravelline
