/*
 * Keeps, for each kind of handle, a balance of those given out and not yet taken back, a running
 * total of those given out, and a list of violations, all under one mutex so that several threads
 * can report at once. Reset clears all three between runs.
 */
#include "minihost/accounting.h"

namespace minihost {

void Accounting::Opened(const std::string& kind) {
  std::lock_guard lock(mutex_);
  ++open_[kind];
  ++total_[kind];
}

bool Accounting::Closed(const std::string& kind) {
  std::lock_guard lock(mutex_);
  // An unknown kind gets a zero entry here, so its release counts as a violation. The balance
  // never drops below zero, and OutstandingReport skips the zero entry.
  long& count = open_[kind];
  if (count <= 0) {
    violations_.push_back("release of a " + kind + " that was not open");
    return false;
  }
  --count;
  return true;
}

void Accounting::Violation(const std::string& what) {
  std::lock_guard lock(mutex_);
  violations_.push_back(what);
}

long Accounting::Outstanding(const std::string& kind) const {
  std::lock_guard lock(mutex_);
  auto it = open_.find(kind);
  return it == open_.end() ? 0 : it->second;
}

long Accounting::TotalOpened(const std::string& kind) const {
  std::lock_guard lock(mutex_);
  auto it = total_.find(kind);
  return it == total_.end() ? 0 : it->second;
}

std::vector<std::string> Accounting::OutstandingReport() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> report;
  for (const auto& [kind, count] : open_) {
    if (count != 0) report.push_back(kind + ": " + std::to_string(count));
  }
  return report;
}

std::string Accounting::Summary() const {
  // Holds no lock itself: OutstandingReport and violations each take the mutex, which is not
  // recursive.
  std::string summary;
  auto add = [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) summary += (summary.empty() ? "" : "; ") + line;
  };
  add(OutstandingReport());
  add(violations());
  return summary;
}

std::vector<std::string> Accounting::violations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

void Accounting::Reset() {
  std::lock_guard lock(mutex_);
  open_.clear();
  total_.clear();
  violations_.clear();
}

} // namespace minihost
