/*
 * Holds one pointer per listed suite, filled on first request. Acquire returns a stored pointer at
 * once; otherwise it asks the basic suite and stores the result only on success. The destructor
 * therefore releases exactly the suites that were acquired, each one once.
 */
#include "host/suite_cache.h"

namespace ravelline {
namespace {

struct SuiteKey {
  const char* name;
  A_long version;
};

// Built from the same list as the Slot enum, so kSuiteKeys[kX] holds the name and version for slot
// kX.
constexpr SuiteKey kSuiteKeys[] = {
#define RAVELLINE_SUITE_KEY(accessor, name, version, table) {name, version},
    RAVELLINE_SUITES(RAVELLINE_SUITE_KEY)
#undef RAVELLINE_SUITE_KEY
};

} // namespace

HostSuiteCache::HostSuiteCache(SPBasicSuite* basic) : basic_(basic) {
  if (basic_ == nullptr) throw static_cast<int>(PF_Err_BAD_CALLBACK_PARAM);
}

HostSuiteCache::~HostSuiteCache() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (slots_[slot] != nullptr) basic_->ReleaseSuite(kSuiteKeys[slot].name, kSuiteKeys[slot].version);
  }
}

const void* HostSuiteCache::Acquire(Slot slot) {
  if (slots_[slot] != nullptr) return slots_[slot];
  const void* suite = nullptr;
  const SPErr err = basic_->AcquireSuite(kSuiteKeys[slot].name, kSuiteKeys[slot].version, &suite);
  if (err != 0 || suite == nullptr) throw static_cast<int>(PF_Err_BAD_CALLBACK_PARAM);
  slots_[slot] = suite;
  return suite;
}

#define RAVELLINE_SUITE_DEFINITION(accessor, name, version, table) \
  const table* HostSuiteCache::accessor() { return static_cast<const table*>(Acquire(k##accessor)); }
RAVELLINE_SUITES(RAVELLINE_SUITE_DEFINITION)
#undef RAVELLINE_SUITE_DEFINITION

} // namespace ravelline
