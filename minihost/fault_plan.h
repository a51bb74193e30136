// Faults a test asks the host to inject: a suite that cannot be acquired, or a
// named call that fails on its k-th use with a chosen code (or, for calls that
// hand out a handle, returns a null handle and no error).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "pf_basic.h"

namespace minihost {

struct CallFault {
  A_Err code = A_Err_NONE;  // returned instead of doing the call
  bool null_handle = false; // the call succeeds but hands out a null handle
  bool active() const { return code != A_Err_NONE || null_handle; }
};

// A release call (dispose, check-in, suite release) that the plan fails still
// gives the handle back and then reports the code: a module can do nothing
// about a failed release, and the host must not be left holding it.
inline A_Err ReleaseOutcome(const CallFault& fault, A_Err result) {
  return fault.code != A_Err_NONE ? fault.code : result;
}

class FaultPlan {
 public:
  void MakeSuiteUnavailable(const std::string& name, A_long version);
  // The `nth` use (1-based) of `call` fails with `code`; nth 0 means every use.
  void FailCall(const std::string& call, A_Err code, int nth = 1);
  void NullHandle(const std::string& call, int nth = 1);
  void Clear();

  bool SuiteUnavailable(const std::string& name, A_long version) const;
  // Counts one use of `call` and says whether that use is to fail. Cheap
  // while no call is to fail: nothing is locked or copied.
  CallFault OnCall(std::string_view call);

 private:
  struct Rule {
    A_Err code = A_Err_NONE;
    bool null_handle = false;
    int nth = 1;
  };
  mutable std::mutex mutex_;
  std::set<std::pair<std::string, A_long>> missing_suites_;
  std::map<std::string, Rule, std::less<>> rules_;
  std::atomic<bool> has_rules_{false};
  std::map<std::string, int> uses_;
};

} // namespace minihost
