// Handles the host gives out: each is the address of a host-owned object,
// counted in the accounting under its kind until it is given back.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "minihost/accounting.h"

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

} // namespace minihost
