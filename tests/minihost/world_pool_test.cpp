// The host's pool of pixel memory: which kept block a new world gets, that a
// world made from a kept block starts cleared, and how much the pool keeps.
#include "minihost/pixels/world_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "minihost/pixels/world_buffer.h"

namespace {

using minihost::WorldBuffer;
using minihost::WorldFormat;

// The pool is reached through free functions, so kept blocks would outlive a test. Releasing them
// before and after keeps each test starting from an empty pool.
class WorldPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { minihost::ReleaseKeptWorldBlocks(); }
  void TearDown() override { minihost::ReleaseKeptWorldBlocks(); }
};

TEST_F(WorldPoolTest, AKeptBlockGoesToARequestOfAboutItsSize) {
  struct Case {
    const char* name;
    std::size_t kept, asked;
    bool reused;
  };
  // A kept 4096-byte block serves requests from 3072 bytes, three quarters of it, up to its own
  // size. 3071 and 4097 get fresh blocks.
  const Case cases[] = {
      {"the same size", 4096, 4096, true},
      {"a little smaller", 4096, 3200, true},
      {"smallest share it serves", 4096, 3072, true},
      {"much smaller: a fresh block", 4096, 3071, false},
      {"larger: a fresh block", 4096, 4097, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    minihost::ReleaseKeptWorldBlocks();
    const minihost::WorldBlock first = minihost::TakeWorldBlock(c.kept);
    // A fresh block comes zeroed and 64-byte aligned. A reused block reports zeroed false, and
    // taking it empties the pool.
    EXPECT_TRUE(first.zeroed);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.data) % 64, 0u);
    minihost::ReturnWorldBlock(first);
    EXPECT_EQ(minihost::KeptWorldBlocks().blocks, 1u);
    const minihost::WorldBlock second = minihost::TakeWorldBlock(c.asked);
    EXPECT_EQ(second.data == first.data, c.reused);
    EXPECT_EQ(second.zeroed, !c.reused);
    EXPECT_GE(second.capacity, c.asked);
    EXPECT_EQ(minihost::KeptWorldBlocks().blocks, c.reused ? 0u : 1u);
    minihost::ReturnWorldBlock(second);
  }
}

// A kept block is handed out uncleared, so the world itself must clear it. The earlier world's
// 0xA5 fill would show through otherwise.
TEST_F(WorldPoolTest, AWorldOnAKeptBlockStartsClearedAsAFreshOneDoes) {
  struct Case {
    const char* name;
    A_long width, height; // of the world after one of 64 x 48
    WorldFormat format;
  };
  const Case cases[] = {
      {"the same size", 64, 48, WorldFormat::kArgb8},
      {"fewer rows", 64, 40, WorldFormat::kArgb8},
      {"float, as many bytes", 16, 48, WorldFormat::kArgbFloat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    minihost::ReleaseKeptWorldBlocks();
    const std::uint8_t* used = nullptr;
    {
      WorldBuffer before(64, 48, WorldFormat::kArgb8);
      // The count is rowbytes times height, so the padding is dirtied as well.
      std::memset(before.data(), 0xA5, std::size_t(before.rowbytes()) * std::size_t(before.height()));
      used = before.data();
    }
    WorldBuffer after(c.width, c.height, c.format);
    ASSERT_EQ(after.data(), used) << "the world was to take the kept block";
    const std::size_t bytes = std::size_t(after.rowbytes()) * std::size_t(after.height());
    const std::vector<std::uint8_t> zeros(bytes, 0);
    EXPECT_EQ(std::memcmp(after.data(), zeros.data(), bytes), 0);
  }
}

// Returning kMostKeptBlocks + 5 small blocks leaves exactly kMostKeptBlocks kept; the rest are
// freed.
TEST_F(WorldPoolTest, KeepsAtMostItsShareOfBlocksAndBytes) {
  {
    std::vector<std::unique_ptr<WorldBuffer>> many;
    for (std::size_t i = 0; i < minihost::kMostKeptBlocks + 5; ++i)
      many.push_back(std::make_unique<WorldBuffer>(8, 8, WorldFormat::kArgb8));
  }
  EXPECT_EQ(minihost::KeptWorldBlocks().blocks, minihost::kMostKeptBlocks);

  minihost::ReleaseKeptWorldBlocks();
  EXPECT_EQ(minihost::KeptWorldBlocks().blocks, 0u);
  // Worlds of a little more than a third of the bytes the pool keeps: two
  // are kept, the third's block would pass the bound.
  const A_long side = 4096;
  const std::size_t row_bytes = std::size_t(minihost::PaddedRowBytes(side, WorldFormat::kArgb8));
  // The +1 row makes each world just over a third of kMostKeptBytes. Two fit under the bound, and
  // a third would exceed it.
  const A_long rows = A_long(minihost::kMostKeptBytes / 3 / row_bytes + 1);
  {
    std::vector<std::unique_ptr<WorldBuffer>> large;
    for (int i = 0; i < 3; ++i) large.push_back(std::make_unique<WorldBuffer>(side, rows, WorldFormat::kArgb8));
  }
  EXPECT_EQ(minihost::KeptWorldBlocks().blocks, 2u);
  EXPECT_LE(minihost::KeptWorldBlocks().bytes, minihost::kMostKeptBytes);
}

} // namespace
