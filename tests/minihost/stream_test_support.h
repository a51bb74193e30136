// Helpers for tests of the stream, transform and render services: suites
// acquired as a module acquires them, and effect parameters placed in the
// project as parameter set-up would leave them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "minihost/host.h"
#include "pluginapi.h"

namespace minihost_test {

// A suite acquired through the host's basic suite for a scope.
template <typename Suite>
class AcquiredSuite {
 public:
  AcquiredSuite(minihost::Host& host, const char* name, A_long version) : host_(host), name_(name), version_(version) {
    const void* table = nullptr;
    error_ = host.basic_suite()->AcquireSuite(name, version, &table);
    suite_ = static_cast<const Suite*>(table);
  }
  ~AcquiredSuite() {
    if (suite_ != nullptr) host_.basic_suite()->ReleaseSuite(name_, version_);
  }
  AcquiredSuite(const AcquiredSuite&) = delete;
  AcquiredSuite& operator=(const AcquiredSuite&) = delete;
  const Suite* operator->() const { return suite_; }
  SPErr error() const { return error_; }

 private:
  minihost::Host& host_;
  const char* name_;
  A_long version_;
  const Suite* suite_ = nullptr;
  SPErr error_ = 0;
};

// Handles (not suites) still open, and violations; empty when all is well.
inline std::string HandleReport(minihost::Host& host) {
  std::string report;
  for (const auto& line : host.accounting().OutstandingReport()) {
    if (line.rfind("suite ", 0) != 0) report += line + "; ";
  }
  for (const auto& line : host.accounting().violations()) report += line + "; ";
  return report;
}

// Appends a parameter of `type` with a constant value, as add_param would.
inline minihost::EffectParam& AddParam(minihost::Host& host, PF_ParamType type, std::vector<double> value) {
  minihost::EffectParam param;
  param.def.param_type = type;
  param.value = minihost::Animated<std::vector<double>>(std::move(value));
  param.value.hold = type == PF_Param_POPUP || type == PF_Param_CHECKBOX;
  auto& params = host.project().effect().params;
  if (params.empty()) {
    minihost::EffectParam input;
    input.def.param_type = PF_Param_LAYER;
    params.push_back(input);
  }
  params.push_back(std::move(param));
  return params.back();
}

} // namespace minihost_test
