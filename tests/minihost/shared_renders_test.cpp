// Renders shared between render threads: a render another thread is doing is
// waited for and copied, not done twice; its failure reaches every thread that
// waited; a wait on a thread that makes no progress ends as a hang with a
// message naming who waits for what, while a thread that keeps calling the
// host may take as long as it needs.
#include "minihost/render/shared_renders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "minihost/host.h"
#include "minihost/render/render_threads.h"

namespace {

using namespace std::chrono_literals;
using minihost::Host;
using minihost::SharedImage;

// Tests RenderShared, which runs a render once per key while other threads asking for the same key
// wait for it. The first caller runs its render function. A second caller blocks and receives its
// own copy of the result, a thrown FrameError reaches every waiter, and nothing is kept once the
// render ends. Threads coordinate through atomics and through AwaitAWaiter, which keeps the
// owner's render open until the host's hang message shows someone waiting. The hang test names its
// threads with RenderThreadScope, notes their frames, and shortens hang_timeout to show that only
// a silent owner turns the wait into a hang.
const minihost::SharedRenderKey kKey = minihost::MakeSharedRenderKey(&kKey, A_Time{3, 30}, 1.0, 1.0, 0, 0);

// Builds a 4×3 ARGB8 world of 48 bytes, every byte set to shade. Any byte, such as data()[5],
// therefore tells which render made the image.
SharedImage Image(std::uint8_t shade) {
  SharedImage image;
  image.image.world = std::make_unique<minihost::WorldBuffer>(4, 3, minihost::WorldFormat::kArgb8);
  image.image.geometry.width = 4;
  image.image.geometry.height = 3;
  std::fill(image.image.world->data(), image.image.world->data() + 4 * 3 * 4, shade);
  return image;
}

// Waits until some thread of `host` waits for another one.
void AwaitAWaiter(Host& host) {
  // The 20 s bound keeps a broken wait from blocking forever. On giving up the loop just returns,
  // and the test's own expectations fail.
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (minihost::RenderThreadsHangMessage(host).find(" waits for ") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(1ms);
}

TEST(SharedRendersTest, ASecondThreadWaitsForTheRenderAndGetsItsOwnCopy) {
  Host host;
  std::atomic<int> renders{0};
  std::atomic<bool> asked{false};
  SharedImage first;
  std::thread owner([&] {
    first = minihost::RenderShared(host, kKey, "frame of the composition \"inner\" at 0.1 s", [&] {
      ++renders;
      while (!asked) std::this_thread::sleep_for(1ms);
      AwaitAWaiter(host);
      return Image(7);
    });
  });
  while (renders == 0) std::this_thread::sleep_for(1ms);
  asked = true;
  SharedImage second = minihost::RenderShared(host, kKey, "unused", [&] {
    ++renders;
    return Image(9);
  });
  owner.join();

  // One render served both callers; the second thread's function never ran.
  EXPECT_EQ(renders.load(), 1);
  ASSERT_TRUE(first.image.world && second.image.world);
  // Distinct world pointers show that each caller owns its own copy.
  EXPECT_NE(first.image.world.get(), second.image.world.get());
  // The waiter reads 7 from the owner's Image(7), not 9 from its own function.
  EXPECT_EQ(second.image.world->data()[5], 7);
  EXPECT_EQ(second.image.geometry.width, 4);

  // Once done, the same render is done again: nothing is kept.
  const SharedImage later = minihost::RenderShared(host, kKey, "unused", [&] {
    ++renders;
    return Image(9);
  });
  // The count reaching 2 shows the finished render was not reused.
  EXPECT_EQ(renders.load(), 2);
  EXPECT_EQ(later.image.world->data()[5], 9);
}

TEST(SharedRendersTest, AFailedRenderFailsEveryThreadThatWaited) {
  Host host;
  std::atomic<bool> started{false};
  std::atomic<bool> asked{false};
  std::thread owner([&] {
    EXPECT_THROW(minihost::RenderShared(host, kKey, "frame",
                                        [&]() -> SharedImage {
                                          started = true;
                                          while (!asked) std::this_thread::sleep_for(1ms);
                                          AwaitAWaiter(host);
                                          // The throw comes only after the main thread waits, so
                                          // that thread receives the failure instead of starting
                                          // its own render.
                                          throw minihost::FrameError("the frame is too large");
                                        }),
                 minihost::FrameError);
  });
  while (!started) std::this_thread::sleep_for(1ms);
  asked = true;
  try {
    // The waiter's own function would succeed. Getting the owner's message shows the error was
    // passed on.
    minihost::RenderShared(host, kKey, "frame", [] { return Image(1); });
    ADD_FAILURE() << "the waiting thread got no failure";
  } catch (const minihost::FrameError& e) {
    EXPECT_STREQ(e.what(), "the frame is too large");
  }
  owner.join();
}

TEST(SharedRendersTest, AWaitEndsAsAHangOnlyWhenTheOtherThreadMakesNoProgress) {
  struct Case {
    const char* name;
    bool owner_calls_the_host;
    bool hang;
  };
  for (const Case& c : {Case{"silent", false, true}, Case{"calling the host", true, false}}) {
    Host host;
    // The owner that calls the host makes 100 calls 10 ms apart, at least 1 s or five 200 ms
    // timeouts. It still is not a hang, because each call counts as progress.
    host.hang_timeout = 200ms;
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::thread owner([&] {
      minihost::RenderThreadScope scope(host, "render thread 2");
      // Frames are noted as 4 and 3, while the expected message names frames 5 and 4: the message
      // shows each noted frame plus one.
      minihost::NoteRenderThreadFrame(host, 4);
      minihost::RenderShared(host, kKey, "frame of the composition \"inner\" at 0.1 s", [&] {
        started = true;
        if (!c.owner_calls_the_host) { // silent until the waiter has given up
          while (!release) std::this_thread::sleep_for(10ms);
          return Image(3);
        }
        for (int call = 0; call < 100; ++call) { // a second at least: five hang timeouts
          host.Enter("AEGP_GetLayerToWorldXform");
          std::this_thread::sleep_for(10ms);
        }
        return Image(3);
      });
    });
    while (!started) std::this_thread::sleep_for(1ms);
    std::string failure;
    {
      minihost::RenderThreadScope scope(host, "render thread 1");
      minihost::NoteRenderThreadFrame(host, 3);
      try {
        minihost::RenderShared(host, kKey, "unused", [] { return Image(1); });
      } catch (const minihost::FrameError& e) {
        failure = e.what();
      }
      // Checked while this thread's scope is still open.
      EXPECT_EQ(minihost::TakeRenderHang(host).has_value(), c.hang) << c.name;
    }
    // Lets the silent owner finish so that join returns.
    release = true;
    owner.join();
    if (!c.hang) {
      EXPECT_EQ(failure, "") << c.name;
      continue;
    }
    // rfind with position 0 returns 0 only when the message starts with the prefix.
    EXPECT_EQ(failure.rfind("the render threads hang: ", 0), 0u) << failure;
    EXPECT_NE(failure.find("render thread 1 (frame 4) waits for render thread 2's frame of the composition \"inner\" "
                           "at 0.1 s"),
              std::string::npos)
        << failure;
    EXPECT_NE(failure.find("render thread 2 (frame 5) makes no host call"), std::string::npos) << failure;
  }
}

} // namespace
