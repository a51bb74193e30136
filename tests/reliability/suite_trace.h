// Which suite every AcquireSuite call of a command asked for, in call order.
//
// The trace stands between the module and the host's basic suite: it is
// handed to the module in place of the host's own (through the host's in_data
// preparation), records each request and passes it on unchanged. The k-th
// request is the k-th "AcquireSuite" entry of the host's call log.
#pragma once

#include <string>
#include <vector>

#include "minihost/host.h"

namespace ravelline_reliability {

struct SuiteRequest {
  std::string name;
  A_long version = 0;
  bool operator==(const SuiteRequest&) const = default;
  bool operator<(const SuiteRequest& other) const {
    return name != other.name ? name < other.name : version < other.version;
  }
};

// One trace at a time, on the commands' thread; it must outlive the commands
// of `host` that follow its construction.
class SuiteTrace {
 public:
  explicit SuiteTrace(minihost::Host& host);
  ~SuiteTrace();
  SuiteTrace(const SuiteTrace&) = delete;
  SuiteTrace& operator=(const SuiteTrace&) = delete;

  const std::vector<SuiteRequest>& requests() const { return requests_; }
  void Clear() { requests_.clear(); }

 private:
  friend SPErr TracedAcquireSuite(const char* name, A_long version, const void** suite);
  SPBasicSuite traced_{};
  std::vector<SuiteRequest> requests_;
};

} // namespace ravelline_reliability
