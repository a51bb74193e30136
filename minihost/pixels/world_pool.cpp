#include "minihost/pixels/world_pool.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RAVELLINE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAVELLINE_POOL_ASAN 1
#endif
#endif
#ifdef RAVELLINE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace minihost {
namespace {

constexpr std::size_t kAlignment = 64;

// Under AddressSanitizer a kept block is poisoned, so a read or write through
// a world already disposed of is caught as it was when its block was freed;
// so is the part of a block past the bytes a world asked for.
void Poison([[maybe_unused]] const std::uint8_t* data, [[maybe_unused]] std::size_t bytes) {
#ifdef RAVELLINE_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(data, bytes);
#endif
}
void Unpoison([[maybe_unused]] const std::uint8_t* data, [[maybe_unused]] std::size_t bytes) {
#ifdef RAVELLINE_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(data, bytes);
#endif
}

// The system's memory for a block: calloc, whose large blocks come as pages
// the system has already cleared (so nothing clears them twice), the pointer
// it gave kept just before the aligned data.
WorldBlock NewBlock(std::size_t bytes) {
  if (bytes > SIZE_MAX - 2 * kAlignment) throw std::bad_alloc();
  void* raw = std::calloc(1, bytes + 2 * kAlignment);
  if (raw == nullptr) throw std::bad_alloc();
  const auto address = reinterpret_cast<std::uintptr_t>(raw);
  auto* data = reinterpret_cast<std::uint8_t*>((address + 2 * kAlignment - 1) / kAlignment * kAlignment);
  reinterpret_cast<void**>(data)[-1] = raw;
  return WorldBlock{data, bytes, true};
}

void FreeBlock(const WorldBlock& block) noexcept {
  Unpoison(block.data, block.capacity);
  std::free(reinterpret_cast<void**>(block.data)[-1]);
}

class WorldPool {
 public:
  WorldBlock Take(std::size_t bytes) {
    {
      const std::lock_guard lock(mutex_);
      // The smallest kept block that holds `bytes` and is not much larger.
      auto found = kept_.lower_bound(bytes);
      if (found != kept_.end() && double(bytes) >= kLeastUsedShare * double(found->first)) {
        const WorldBlock block = found->second;
        kept_bytes_ -= block.capacity;
        kept_.erase(found);
        Unpoison(block.data, bytes);
        return block;
      }
    }
    return NewBlock(bytes);
  }

  void Return(const WorldBlock& block) noexcept {
    {
      const std::lock_guard lock(mutex_);
      if (kept_.size() < kMostKeptBlocks && kept_bytes_ + block.capacity <= kMostKeptBytes) {
        try {
          kept_.emplace(block.capacity, WorldBlock{block.data, block.capacity, false});
          kept_bytes_ += block.capacity;
          Poison(block.data, block.capacity);
          return;
        } catch (const std::bad_alloc&) {
          // not kept: freed below
        }
      }
    }
    FreeBlock(block);
  }

  WorldPoolContents Contents() {
    const std::lock_guard lock(mutex_);
    return WorldPoolContents{kept_.size(), kept_bytes_};
  }

  void Release() noexcept {
    std::multimap<std::size_t, WorldBlock> kept;
    {
      const std::lock_guard lock(mutex_);
      kept.swap(kept_);
      kept_bytes_ = 0;
    }
    for (const auto& [capacity, block] : kept) FreeBlock(block);
  }

 private:
  std::mutex mutex_;
  std::multimap<std::size_t, WorldBlock> kept_; // by capacity
  std::size_t kept_bytes_ = 0;
};

// One pool for the process, never destroyed: worlds held by objects that
// outlive static destruction still hand their blocks back to it. What it
// keeps at exit stays reachable, and the system takes it back.
WorldPool& ThePool() {
  static WorldPool* const pool = new WorldPool;
  return *pool;
}

} // namespace

WorldBlock TakeWorldBlock(std::size_t bytes) { return ThePool().Take(bytes); }

void ReturnWorldBlock(const WorldBlock& block) noexcept {
  if (block.data != nullptr) ThePool().Return(block);
}

PooledBytes::PooledBytes(std::size_t bytes, bool zeroed) : block_(TakeWorldBlock(bytes)) {
  if (zeroed && !block_.zeroed) std::memset(block_.data, 0, bytes);
}

WorldPoolContents KeptWorldBlocks() { return ThePool().Contents(); }

void ReleaseKeptWorldBlocks() noexcept { ThePool().Release(); }

} // namespace minihost
