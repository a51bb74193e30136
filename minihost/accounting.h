// Counts every suite acquisition and every handle the host gives out, so a test
// can prove that nothing is outstanding after a command.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace minihost {

class Accounting {
 public:
  // A handle of `kind` ("suite", "world", "stream", ...) was given out / taken back.
  void Opened(const std::string& kind);
  // Returns false (and records a violation) when nothing of that kind was open.
  bool Closed(const std::string& kind);
  void Violation(const std::string& what);

  long Outstanding(const std::string& kind) const;
  long TotalOpened(const std::string& kind) const;
  // Every kind with a non-zero balance, as "kind: n".
  std::vector<std::string> OutstandingReport() const;
  bool Balanced() const { return OutstandingReport().empty() && violations().empty(); }
  std::vector<std::string> violations() const;
  // The outstanding kinds, then the violations, joined by "; "; empty when
  // the host is balanced.
  std::string Summary() const;
  void Reset();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, long> open_;
  std::map<std::string, long> total_;
  std::vector<std::string> violations_;
};

} // namespace minihost
