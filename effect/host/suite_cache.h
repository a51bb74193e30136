// Per-operation access to the host's suites: each suite is acquired the first
// time the operation asks for it and released when the cache goes away.
#pragma once

#include <array>

#include "host/suite_list.h"
#include "sp_basic.h"

namespace ravelline {

class HostSuiteCache {
 public:
  // Throws the int PF_Err_BAD_CALLBACK_PARAM when `basic` is null.
  explicit HostSuiteCache(SPBasicSuite* basic);
  ~HostSuiteCache();
  HostSuiteCache(const HostSuiteCache&) = delete;
  HostSuiteCache& operator=(const HostSuiteCache&) = delete;

  // One accessor per pair; a suite the host cannot give throws the int
  // PF_Err_BAD_CALLBACK_PARAM and nothing is stored.
#define RAVELLINE_SUITE_ACCESSOR(accessor, name, version, table) const table* accessor();
  RAVELLINE_SUITES(RAVELLINE_SUITE_ACCESSOR)
#undef RAVELLINE_SUITE_ACCESSOR

 private:
  enum Slot : int {
#define RAVELLINE_SUITE_SLOT(accessor, name, version, table) k##accessor,
    RAVELLINE_SUITES(RAVELLINE_SUITE_SLOT)
#undef RAVELLINE_SUITE_SLOT
        kSlotCount
  };

  const void* Acquire(Slot slot);

  SPBasicSuite* basic_;
  std::array<const void*, kSlotCount> slots_{};
};

} // namespace ravelline
