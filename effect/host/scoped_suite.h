// One suite held for one block. A suite the host cannot give is reported to
// the user (flag and text in out_data, when given) and throws the int
// A_Err_MISSING_SUITE.
#pragma once

#include "pf_effect.h"

namespace ravelline {

class ScopedSuiteBase {
 public:
  ScopedSuiteBase(PF_InData* in_data, const char* name, A_long version, PF_OutData* out_data);
  ~ScopedSuiteBase();
  ScopedSuiteBase(const ScopedSuiteBase&) = delete;
  ScopedSuiteBase& operator=(const ScopedSuiteBase&) = delete;

 protected:
  const void* suite_ = nullptr;

 private:
  const char* name_;
  A_long version_;
  PF_InData* in_data_;
};

template <typename Table>
class ScopedSuite : public ScopedSuiteBase {
 public:
  ScopedSuite(PF_InData* in_data, const char* name, A_long version, PF_OutData* out_data)
      : ScopedSuiteBase(in_data, name, version, out_data) {}
  const Table* operator->() const { return static_cast<const Table*>(suite_); }
  const Table* get() const { return static_cast<const Table*>(suite_); }
};

} // namespace ravelline
