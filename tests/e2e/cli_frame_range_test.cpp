// --frames: frame numbers from 1, as the files are named.
#include <gtest/gtest.h>

#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/run/frame_range.h"

namespace {

using ravelline_render::FrameRange;
using ravelline_render::FrameShare;
using ravelline_render::FramesToRender;
using ravelline_render::InputError;
using ravelline_render::ParseFrameRange;

// A lone number parses as a range of one frame, and "5-5" is accepted the same way; count() is
// last − first + 1, so "10-12" gives 3 and "1-90" gives 90.
TEST(CliFrameRangeTest, ParsesAFrameOrARange) {
  struct Case {
    const char* text;
    int first, last;
  };
  for (const Case& c : {Case{"7", 7, 7}, Case{"1-90", 1, 90}, Case{"10-12", 10, 12}, Case{"5-5", 5, 5}}) {
    SCOPED_TRACE(c.text);
    const FrameRange range = ParseFrameRange(c.text);
    EXPECT_EQ(range.first, c.first);
    EXPECT_EQ(range.last, c.last);
    EXPECT_EQ(range.count(), c.last - c.first + 1);
  }
}

// Each text must throw InputError: an empty string, frame 0 (numbering starts at 1), a leading
// minus or an open end, letters, three parts, a reversed range such as 4-2, a fraction, a leading
// space, a nine-digit number and a hexadecimal bound.
TEST(CliFrameRangeTest, RejectsWhatIsNotARangeOfFrameNumbers) {
  for (const char* text : {"", "0", "-3", "3-", "a-b", "1-2-3", "4-2", "1.5", " 3", "999999999", "1-0x10"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseFrameRange(text), InputError);
  }
}

TEST(CliFrameRangeTest, ChecksTheRangeAgainstTheCompositionsFrames) {
  // With no parsed range, passed as nullptr, the whole composition is taken, so 90 frames give 1
  // to 90.
  const FrameRange all = FramesToRender(nullptr, "", 90, 30.0);
  EXPECT_EQ(all.first, 1);
  EXPECT_EQ(all.last, 90);
  const FrameRange tail{88, 90};
  // A range that lies inside the composition comes back as given.
  EXPECT_EQ(FramesToRender(&tail, "88-90", 90, 30.0).first, 88);
  const FrameRange beyond{88, 91};
  try {
    // A range that ends past the last frame throws InputError, whose message quotes the option as
    // typed, the frame count and the frame rate.
    FramesToRender(&beyond, "88-91", 90, 30.0);
    FAIL() << "frame 91 of 90 was accepted";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "--frames 88-91: the composition has 90 frames (1 to 90 at 30 frames per second)");
  }
}

// --jobs: every frame of the range goes to exactly one worker, and the
// workers' shares advance together through the range.
TEST(CliFrameRangeTest, WorkersShareEveryFrameOnce) {
  struct Case {
    FrameRange range;
    int workers;
  };
  for (const Case& c : {Case{{1, 90}, 2}, Case{{7, 13}, 3}, Case{{5, 6}, 2}, Case{{1, 3}, 3}, Case{{4, 4}, 1}}) {
    SCOPED_TRACE(std::to_string(c.range.first) + "-" + std::to_string(c.range.last) + " over " +
                 std::to_string(c.workers));
    // Indexed by frame number, so it holds last + 1 slots; -1 marks a frame that no worker has
    // claimed yet.
    std::vector<int> owner(size_t(c.range.last + 1), -1);
    int shared = 0;
    for (int w = 0; w < c.workers; ++w) {
      const FrameShare share = ravelline_render::ShareOfWorker(c.range, w, c.workers);
      shared += share.count();
      int walked = 0;
      for (int frame = share.first; frame <= share.last; frame += share.step, ++walked) {
        ASSERT_GE(frame, c.range.first);
        ASSERT_EQ(owner[size_t(frame)], -1) << "frame " << frame << " twice";
        owner[size_t(frame)] = w;
        // WorkerOfFrame must name the worker whose share reached this frame, so the two functions
        // agree frame by frame.
        EXPECT_EQ(ravelline_render::WorkerOfFrame(c.range, frame, c.workers), w) << "frame " << frame;
      }
      EXPECT_EQ(walked, share.count());
    }
    // No frame is claimed twice, the summed counts match the range and the final sweep finds no
    // unclaimed frame; together these show each frame has exactly one owner.
    EXPECT_EQ(shared, c.range.count());
    for (int frame = c.range.first; frame <= c.range.last; ++frame) EXPECT_GE(owner[size_t(frame)], 0) << frame;
  }
}

} // namespace
