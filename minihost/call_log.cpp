/*
 * Appends call names in order only while enabled, under one mutex. Every read returns a copy or a
 * count.
 */
#include "minihost/call_log.h"

#include <algorithm>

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
  // Checked again under the lock, because Enable(false) may land between the unlocked check and
  // taking the lock.
  if (enabled_) entries_.emplace_back(call);
}

std::vector<std::string> CallLog::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> CallLog::EntriesWithoutSuites() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> calls;
  for (const std::string& call : entries_) {
    if (call != "AcquireSuite" && call != "ReleaseSuite") calls.push_back(call);
  }
  return calls;
}

long CallLog::Count(std::string_view call) const {
  std::lock_guard lock(mutex_);
  return long(std::count(entries_.begin(), entries_.end(), call));
}

void CallLog::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

} // namespace minihost
