/*
 * Keeps rendered PNG frames in least-recently-used order. A map from key to bytes and list
 * position sits beside a list of keys, most recent first, and bytes_ holds the sum of the kept
 * sizes. Find and Keep move a key to the front, eviction takes keys from the back, and Drop
 * removes an entry from both containers at once. Every public method takes mutex_.
 */
#include "tools/ravelline_render/studio/frame_cache.h"

#include <utility>

namespace ravelline_render {

FrameBytes FrameCache::Find(const FrameKey& key) {
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  // splice moves the list node itself, so the iterator stored in the entry stays valid.
  order_.splice(order_.begin(), order_, found->second.place);
  return found->second.bytes;
}

void FrameCache::Keep(const FrameKey& key, FrameBytes bytes) {
  if (bytes == nullptr || bytes->size() > budget_) return;
  const std::lock_guard lock(mutex_);
  // Dropping the old entry first keeps bytes_ from counting the key twice and the list from
  // holding it twice.
  if (const auto found = entries_.find(key); found != entries_.end()) Drop(found);
  bytes_ += bytes->size();
  order_.push_front(key);
  entries_.emplace(key, Entry{std::move(bytes), order_.begin()});
  while (bytes_ > budget_) Drop(entries_.find(order_.back()));
}

void FrameCache::KeepOnlyRevision(long revision) {
  const std::lock_guard lock(mutex_);
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    // The next iterator is taken before Drop, because erasing invalidates only the erased entry.
    const auto next = std::next(entry);
    if (entry->first.revision != revision) Drop(entry);
    entry = next;
  }
}

size_t FrameCache::bytes() const {
  const std::lock_guard lock(mutex_);
  return bytes_;
}

size_t FrameCache::frames() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

void FrameCache::Drop(std::map<FrameKey, Entry>::iterator entry) {
  bytes_ -= entry->second.bytes->size();
  order_.erase(entry->second.place);
  entries_.erase(entry);
}

} // namespace ravelline_render
