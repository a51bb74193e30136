#include "minihost/call_log.h"

namespace minihost {

void CallLog::Enable(bool on) {
  std::lock_guard lock(mutex_);
  enabled_ = on;
}

bool CallLog::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void CallLog::Record(std::string_view call) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  if (enabled_) entries_.emplace_back(call);
}

std::vector<std::string> CallLog::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void CallLog::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

} // namespace minihost
