/*
 * Tracks stream value records in a vector guarded by mutex_, each entry holding the address the
 * host filled and a copy of the record's bytes. Open appends an entry and counts it. Close removes
 * the newest matching entry and counts the close, or records a violation and leaves the list as it
 * was.
 */
#include "minihost/streams/stream_value_records.h"

#include <algorithm>
#include <cstring>

namespace minihost {
namespace {

constexpr const char* kKind = "stream_value";

// Copies match byte for byte over the whole val union, so bytes no member uses must agree too.
bool SameRecord(const AEGP_StreamValue2& a, const AEGP_StreamValue2& b) {
  return a.streamH == b.streamH && std::memcmp(&a.val, &b.val, sizeof(a.val)) == 0;
}

} // namespace

void StreamValueRecords::Open(const AEGP_StreamValue2& record) {
  {
    std::lock_guard lock(mutex_);
    open_.push_back(Entry{&record, record});
  }
  // Accounting is told only after mutex_ is released.
  accounting_.Opened(kKind);
}

bool StreamValueRecords::Close(const AEGP_StreamValue2& record) {
  {
    std::lock_guard lock(mutex_);
    // The record itself first (newest first, should one address have been
    // filled twice), then a copy of it elsewhere.
    auto it = std::find_if(open_.rbegin(), open_.rend(),
                           [&](const Entry& e) { return e.address == &record && e.record.streamH == record.streamH; });
    if (it == open_.rend()) {
      it = std::find_if(open_.rbegin(), open_.rend(), [&](const Entry& e) { return SameRecord(e.record, record); });
    }
    if (it == open_.rend()) {
      accounting_.Violation("dispose of a stream value that is not open");
      return false;
    }
    // std::next(it).base() is the forward iterator of the same entry that the reverse iterator it
    // points at.
    open_.erase(std::next(it).base());
  }
  accounting_.Closed(kKind);
  return true;
}

size_t StreamValueRecords::size() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}

} // namespace minihost
