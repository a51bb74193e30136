// Handles the host gives out: each is the address of a host-owned object,
// counted in the accounting under its kind until it is given back.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "minihost/accounting.h"
#include "minihost/fault_plan.h"

namespace minihost {

template <typename T>
class HandleTable {
 public:
  HandleTable(Accounting& accounting, std::string kind) : accounting_(accounting), kind_(std::move(kind)) {}

  template <typename Handle>
  Handle Add(std::unique_ptr<T> object) {
    std::lock_guard lock(mutex_);
    T* raw = object.get();
    objects_[raw] = std::move(object);
    accounting_.Opened(kind_);
    return reinterpret_cast<Handle>(raw);
  }

  // Null for a handle this table did not give out (or took back).
  template <typename Handle>
  T* Find(Handle handle) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(reinterpret_cast<T*>(handle));
    return it == objects_.end() ? nullptr : it->second.get();
  }

  // Find for a handle the module hands back to the host: null for a null
  // handle, and null with a violation recorded for one that is not open.
  template <typename Handle>
  T* Use(Handle handle) const {
    if (handle == nullptr) return nullptr;
    T* object = Find(handle);
    if (object == nullptr) accounting_.Violation("use of an unknown " + kind_ + " handle");
    return object;
  }

  // False, with a violation recorded, for a handle that is not open.
  template <typename Handle>
  bool Remove(Handle handle) {
    std::unique_ptr<T> doomed;
    {
      std::lock_guard lock(mutex_);
      auto it = objects_.find(reinterpret_cast<T*>(handle));
      if (it == objects_.end()) {
        accounting_.Violation("dispose of an unknown " + kind_ + " handle");
        return false;
      }
      doomed = std::move(it->second);
      objects_.erase(it);
    }
    accounting_.Closed(kind_);
    return true;
  }

  size_t size() const {
    std::lock_guard lock(mutex_);
    return objects_.size();
  }

 private:
  Accounting& accounting_;
  std::string kind_;
  mutable std::mutex mutex_;
  std::map<T*, std::unique_ptr<T>> objects_;
};

// A release call's result for `handle` from `table`: a null handle is refused
// (with `refused`) without a violation, one the table does not hold is refused
// with one, and either way ReleaseOutcome applies the call's injected fault.
template <typename T, typename Handle>
A_Err ReleaseHandle(const CallFault& fault, HandleTable<T>& table, Handle handle, A_Err refused = A_Err_PARAMETER) {
  if (handle == nullptr) return ReleaseOutcome(fault, refused);
  return ReleaseOutcome(fault, table.Remove(handle) ? A_Err_NONE : refused);
}

} // namespace minihost
