// Pixel memory kept for the next world. When a world goes, its block goes
// back to the pool, and the next world of about its size, on any thread,
// takes it instead of fresh pages, which the system maps and clears page by
// page on first touch: at 1920 x 1080 a frame asks for tens of megabytes of
// worlds, most of them the sizes of the frame before.
//
// The pool keeps at most kMostKeptBlocks blocks and kMostKeptBytes bytes;
// a block past either is freed. A block is handed out for a request of at
// least kLeastUsedShare of its size, so a world a little smaller than the one
// before reuses its block, and a small world never pins a large block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace minihost {

constexpr std::size_t kMostKeptBlocks = 48;
constexpr std::size_t kMostKeptBytes = std::size_t(768) << 20;
constexpr double kLeastUsedShare = 0.75;

// A block of pixel memory aligned to 64 bytes.
struct WorldBlock {
  std::uint8_t* data = nullptr;
  std::size_t capacity = 0; // bytes
  bool zeroed = false;      // every byte is zero: fresh from the system
};

// A block of at least `bytes`: one kept by the pool (its bytes as the last
// world left them) or a new, zeroed one. Throws std::bad_alloc.
WorldBlock TakeWorldBlock(std::size_t bytes);
// Hands `block` back: kept for the next world, or freed.
void ReturnWorldBlock(const WorldBlock& block) noexcept;

// A block of the pool held for a while: scratch memory of a frame's size
// (a coverage mask, say), zeroed or not as asked.
class PooledBytes {
 public:
  PooledBytes(std::size_t bytes, bool zeroed); // throws std::bad_alloc
  ~PooledBytes() { ReturnWorldBlock(block_); }
  PooledBytes(const PooledBytes&) = delete;
  PooledBytes& operator=(const PooledBytes&) = delete;

  std::uint8_t* data() const { return block_.data; }

 private:
  WorldBlock block_;
};

// What the pool keeps now, for tests: blocks and their bytes.
struct WorldPoolContents {
  std::size_t blocks = 0;
  std::size_t bytes = 0;
};
WorldPoolContents KeptWorldBlocks();
// Frees every kept block.
void ReleaseKeptWorldBlocks() noexcept;

} // namespace minihost
