/*
 * Acquires the named suite at construction and releases it, by the same name and version, at
 * destruction. If there is no basic suite, the acquire fails or it yields null, the constructor
 * sets the error flag, writes a fixed message when the host's sprintf exists, and throws. The
 * destructor never runs in that case, so nothing is released.
 */
#include "host/scoped_suite.h"

namespace ravelline {

ScopedSuiteBase::ScopedSuiteBase(PF_InData* in_data, const char* name, A_long version, PF_OutData* out_data)
    : name_(name), version_(version), in_data_(in_data) {
  SPBasicSuite* basic = in_data != nullptr ? in_data->pica_basicP : nullptr;
  const void* suite = nullptr;
  const SPErr err = basic != nullptr ? basic->AcquireSuite(name, version, &suite) : A_Err_MISSING_SUITE;
  if (err != 0 || suite == nullptr) {
    if (out_data != nullptr) {
      out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
      if (in_data != nullptr && in_data->utils != nullptr && in_data->utils->ansi.sprintf != nullptr) {
        in_data->utils->ansi.sprintf(out_data->return_msg, "%s", "Not able to acquire AEFX Suite.");
      }
    }
    throw static_cast<int>(A_Err_MISSING_SUITE);
  }
  suite_ = suite;
}

ScopedSuiteBase::~ScopedSuiteBase() {
  if (suite_ != nullptr) in_data_->pica_basicP->ReleaseSuite(name_, version_);
}

} // namespace ravelline
