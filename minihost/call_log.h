// An optional record of the host calls a module makes, in order.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace minihost {

class CallLog {
 public:
  void Enable(bool on);
  bool enabled() const;
  // Cheap while the log is off: nothing is locked or copied.
  void Record(std::string_view call);
  std::vector<std::string> Entries() const;
  // The entries without the suite acquisitions and releases.
  std::vector<std::string> EntriesWithoutSuites() const;
  // How many entries are `call`.
  long Count(std::string_view call) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::atomic<bool> enabled_{false};
  std::vector<std::string> entries_;
};

} // namespace minihost
