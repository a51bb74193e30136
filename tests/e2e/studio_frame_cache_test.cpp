// The studio's frame cache: a frame is found by everything that makes it,
// and the least recently used frames go first when the budget is full.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/ravelline_render/studio/frame_cache.h"

namespace ravelline_render {
namespace {

FrameBytes Bytes(size_t size, char fill = 'x') { return std::make_shared<const std::string>(size, fill); }

TEST(StudioFrameCache, AFrameIsFoundOnlyByItsWholeKey) {
  FrameCache cache(1000);
  const FrameKey key{3, 10, 2, ""};
  cache.Keep(key, Bytes(10, 'a'));
  ASSERT_NE(cache.Find(key), nullptr);
  EXPECT_EQ(*cache.Find(key), std::string(10, 'a'));
  const FrameKey others[] = {{4, 10, 2, ""}, {3, 11, 2, ""}, {3, 10, 1, ""}, {3, 10, 2, "layer:Title"}};
  for (const FrameKey& other : others) EXPECT_EQ(cache.Find(other), nullptr) << other.frame << other.shown;
}

TEST(StudioFrameCache, TheLeastRecentlyUsedFramesGoFirst) {
  FrameCache cache(30);
  cache.Keep({1, 1, 1, ""}, Bytes(10));
  cache.Keep({1, 2, 1, ""}, Bytes(10));
  cache.Keep({1, 3, 1, ""}, Bytes(10));
  ASSERT_NE(cache.Find({1, 1, 1, ""}), nullptr); // frame 1 is now the most recent
  cache.Keep({1, 4, 1, ""}, Bytes(10));
  EXPECT_NE(cache.Find({1, 1, 1, ""}), nullptr);
  EXPECT_EQ(cache.Find({1, 2, 1, ""}), nullptr);
  EXPECT_NE(cache.Find({1, 3, 1, ""}), nullptr);
  EXPECT_NE(cache.Find({1, 4, 1, ""}), nullptr);
  EXPECT_EQ(cache.bytes(), 30u);
}

TEST(StudioFrameCache, ReplacingAndLargeFramesKeepTheCountRight) {
  FrameCache cache(30);
  cache.Keep({1, 1, 1, ""}, Bytes(10));
  cache.Keep({1, 1, 1, ""}, Bytes(20, 'b'));
  EXPECT_EQ(cache.bytes(), 20u);
  EXPECT_EQ(cache.frames(), 1u);
  cache.Keep({1, 2, 1, ""}, Bytes(31)); // larger than the budget: not kept, nothing dropped
  EXPECT_EQ(cache.Find({1, 2, 1, ""}), nullptr);
  EXPECT_EQ(*cache.Find({1, 1, 1, ""}), std::string(20, 'b'));
}

TEST(StudioFrameCache, OnlyTheCurrentRevisionStays) {
  FrameCache cache(100);
  cache.Keep({1, 1, 1, ""}, Bytes(10));
  cache.Keep({2, 1, 1, ""}, Bytes(10));
  cache.Keep({2, 5, 4, ""}, Bytes(10));
  cache.KeepOnlyRevision(2);
  EXPECT_EQ(cache.Find({1, 1, 1, ""}), nullptr);
  EXPECT_EQ(cache.frames(), 2u);
  EXPECT_EQ(cache.bytes(), 20u);
}

} // namespace
} // namespace ravelline_render
