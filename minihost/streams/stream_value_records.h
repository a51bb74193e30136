// The stream value records a host has filled and not yet seen disposed.
//
// A module owns the AEGP_StreamValue2 record; the host only knows it by what it
// wrote into it. A record is recognised by its address and its stream handle;
// a copy of the record at another address (same stream, same value bytes) is
// recognised too. Disposing a record that is not open - twice, or one the host
// never filled - is a violation, never a crash.
#pragma once

#include <mutex>
#include <vector>

#include "aegp_types.h"
#include "minihost/accounting.h"

namespace minihost {

class StreamValueRecords {
 public:
  explicit StreamValueRecords(Accounting& accounting) : accounting_(accounting) {}

  // The host has filled `record`; counted as "stream_value".
  void Open(const AEGP_StreamValue2& record);
  // False, with a violation recorded, when no open record matches.
  bool Close(const AEGP_StreamValue2& record);
  size_t size() const;

 private:
  struct Entry {
    const AEGP_StreamValue2* address;
    AEGP_StreamValue2 record;
  };
  Accounting& accounting_;
  mutable std::mutex mutex_;
  std::vector<Entry> open_;
};

} // namespace minihost
