/*
 * Holds the faults a test has planned, unavailable suites and per-call rules, and answers each
 * service's question about one use. All state sits behind one mutex, and OnCall first reads the
 * atomic has_rules_ so that, with no rule set, it neither locks nor counts.
 */
#include "minihost/fault_plan.h"

namespace minihost {

void FaultPlan::MakeSuiteUnavailable(const std::string& name, A_long version) {
  std::lock_guard lock(mutex_);
  missing_suites_.insert({name, version});
}

void FaultPlan::FailCall(const std::string& call, A_Err code, int nth) {
  std::lock_guard lock(mutex_);
  // A new rule replaces any earlier one for the call and restarts its count, so nth counts uses
  // from here on.
  rules_[call] = Rule{code, false, nth};
  uses_[call] = 0;
  has_rules_ = true;
}

void FaultPlan::NullHandle(const std::string& call, int nth) {
  std::lock_guard lock(mutex_);
  rules_[call] = Rule{A_Err_NONE, true, nth};
  uses_[call] = 0;
  has_rules_ = true;
}

void FaultPlan::Clear() {
  std::lock_guard lock(mutex_);
  missing_suites_.clear();
  rules_.clear();
  uses_.clear();
  has_rules_ = false;
}

bool FaultPlan::SuiteUnavailable(const std::string& name, A_long version) const {
  std::lock_guard lock(mutex_);
  return missing_suites_.count({name, version}) != 0;
}

CallFault FaultPlan::OnCall(std::string_view call) {
  if (!has_rules_) return {}; // uses are counted only for calls with a rule
  std::lock_guard lock(mutex_);
  auto rule = rules_.find(call);
  if (rule == rules_.end()) return {};
  const int use = ++uses_[std::string(call)];
  if (rule->second.nth != 0 && rule->second.nth != use) return {};
  return CallFault{rule->second.code, rule->second.null_handle};
}

} // namespace minihost
