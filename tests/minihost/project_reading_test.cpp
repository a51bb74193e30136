// The project lock: a thread that renders a frame reads the project unchanged,
// so a write from that thread is refused and recorded; other threads write.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/pixels/pixel_state.h"

namespace {

TEST(ProjectReadingTest, AWriteFromAThreadThatRendersIsRefusedAndRecorded) {
  minihost::Host host;
  EXPECT_TRUE(host.WriteProject("a write before any render").owns_lock());
  {
    minihost::ProjectReading reading(host);
    minihost::ProjectReading again(host); // a second reading on the same thread adds nothing
    EXPECT_FALSE(host.WriteProject("AEGP_SetStreamValue").owns_lock());
  }
  EXPECT_TRUE(host.WriteProject("a write after the render").owns_lock());
  EXPECT_EQ(host.accounting().violations(),
            std::vector<std::string>{
                "AEGP_SetStreamValue while a frame renders: the project does not change under a render"});
}

// A pixel callback runs inside a frame (the frame waits for it): its write
// is refused and recorded rather than waiting for that frame.
TEST(ProjectReadingTest, AWriteFromAPixelCallbackIsRefusedAndRecorded) {
  minihost::Host host;
  std::atomic<int> granted{0};
  ASSERT_EQ(minihost::HostThreadPool(host).ParallelFor(8,
                                                       [&](int, long) {
                                                         granted += host.WriteProject("a callback's write").owns_lock();
                                                         return PF_Err_NONE;
                                                       }),
            PF_Err_NONE);
  EXPECT_EQ(granted.load(), 0);
  EXPECT_EQ(host.accounting().violations().size(), 8u);
  EXPECT_TRUE(host.WriteProject("a write outside any frame").owns_lock());
}

} // namespace
