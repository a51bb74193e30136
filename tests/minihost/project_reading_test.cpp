// The project lock: a thread that renders a frame reads the project unchanged,
// so a write from that thread is refused and recorded; other threads write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minihost/host.h"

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

} // namespace
