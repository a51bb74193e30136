/*
 * Gives the module a basic suite whose functions forward to the current host's suite. AcquireSuite
 * first records the request in the single live SuiteTrace, while ReleaseSuite and IsEqual pass
 * straight through. The constructor installs that suite into every in_data the host prepares after
 * it. The destructor clears the live pointer, so requests after it are forwarded but not recorded.
 */
#include "suite_trace.h"

#include <cstdlib>

namespace ravelline_reliability {
namespace {

// The one live trace, or null; TracedAcquireSuite records only while it is set.
SuiteTrace* active_trace = nullptr;

SPErr TracedReleaseSuite(const char* name, A_long version) {
  return minihost::CurrentHost().basic_suite()->ReleaseSuite(name, version);
}

A_long TracedIsEqual(const char* a, const char* b) { return minihost::CurrentHost().basic_suite()->IsEqual(a, b); }

} // namespace

SPErr TracedAcquireSuite(const char* name, A_long version, const void** suite) {
  // A null name is not recorded but is still forwarded.
  if (active_trace != nullptr && name != nullptr) active_trace->requests_.push_back({name, version});
  return minihost::CurrentHost().basic_suite()->AcquireSuite(name, version, suite);
}

SuiteTrace::SuiteTrace(minihost::Host& host) {
  // A second live trace would take over the shared pointer, so the program aborts instead.
  if (active_trace != nullptr) std::abort(); // one trace at a time
  active_trace = this;
  traced_.AcquireSuite = &TracedAcquireSuite;
  traced_.ReleaseSuite = &TracedReleaseSuite;
  traced_.IsEqual = &TracedIsEqual;
  host.in_data_preparers().push_back([this](minihost::Host&, PF_InData& in_data) { in_data.pica_basicP = &traced_; });
}

SuiteTrace::~SuiteTrace() { active_trace = nullptr; }

} // namespace ravelline_reliability
