// An optional record of the host calls a module makes, in order.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace minihost {

class CallLog {
 public:
  void Enable(bool on);
  bool enabled() const;
  void Record(const std::string& call);
  std::vector<std::string> Entries() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  bool enabled_ = false;
  std::vector<std::string> entries_;
};

} // namespace minihost
