// The studio's rendered frames, kept as PNG bytes so that a scrub back is
// answered without a render. A frame is named by everything that makes it:
// the scene's revision (every accepted change makes a new one), the frame,
// the downsample and what is shown. The least recently used frames go when
// the cache holds more bytes than its budget.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace ravelline_render {

struct FrameKey {
  long revision = 0;
  int frame = 1;      // from 1
  int downsample = 1; // 1, 2, 4
  std::string shown;  // "comp", or "layer:NAME"
  auto operator<=>(const FrameKey&) const = default;
};

using FrameBytes = std::shared_ptr<const std::string>;

class FrameCache {
 public:
  explicit FrameCache(size_t budget_bytes) : budget_(budget_bytes) {}

  // The frame's bytes, or null; a frame found becomes the most recently used.
  FrameBytes Find(const FrameKey& key);
  // Keeps `bytes` for `key` (replacing what it held) and lets the least
  // recently used frames go until the budget holds; a frame larger than the
  // whole budget is not kept.
  void Keep(const FrameKey& key, FrameBytes bytes);
  // Lets every frame of a revision other than `revision` go.
  void KeepOnlyRevision(long revision);

  size_t bytes() const;
  size_t frames() const;

 private:
  using Order = std::list<FrameKey>; // most recent first
  struct Entry {
    FrameBytes bytes;
    Order::iterator place;
  };
  void Drop(std::map<FrameKey, Entry>::iterator entry);

  const size_t budget_;
  mutable std::mutex mutex_;
  std::map<FrameKey, Entry> entries_;
  Order order_;
  size_t bytes_ = 0;
};

} // namespace ravelline_render
