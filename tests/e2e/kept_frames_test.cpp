// The one line a run stopped by a signal ends with: what it kept.
#include "tools/ravelline_render/run/kept_frames.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using ravelline_render::KeptFrames;
using ravelline_render::StoppedRun;
using ravelline_render::StoppedRunText;

// The frames are added as 3, 1, 4, 2, and Sorted must still give 1 to 4, so the order of Add calls
// does not decide the order returned.
TEST(KeptFramesTest, FramesComeBackInOrderWhateverOrderTheyWereDoneIn) {
  KeptFrames kept;
  for (int frame : {3, 1, 4, 2}) kept.Add(frame);
  EXPECT_EQ(kept.Sorted(), (std::vector<int>{1, 2, 3, 4}));
}

// Each case pairs a StoppedRun with its whole expected line; the noun follows the total, not the
// count kept: 1 of 1 frame, but 1 of 9 frames.
TEST(KeptFramesTest, TheLineSaysWhatWasKeptAndWhatWasRemoved) {
  struct Case {
    StoppedRun run;
    std::string expected;
  };
  // Only the first and last kept names are shown, joined by "...". The sixth field adds the
  // sentence about the removed video. A newline in the directory is quoted and escaped.
  const Case cases[] = {
      {{SIGTERM, "out/t", true, 50, {1, 2, 3}, true, std::nullopt},
       "stopped by SIGTERM: kept 3 of 50 frames (out/t/frame_00001.png ... out/t/frame_00003.png); the unfinished "
       "video is removed"},
      {{SIGINT, "out/t", true, 1, {1}, false, std::nullopt},
       "stopped by SIGINT: kept 1 of 1 frame (out/t/frame_00001.png)"},
      {{SIGHUP, "o", true, 9, {}, true, std::nullopt},
       "stopped by SIGHUP: no frame was finished, nothing is kept; the unfinished video is removed"},
      {{SIGINT, "o", false, 9, {}, true, std::nullopt},
       "stopped by SIGINT: nothing is kept; the unfinished video is removed"},
      {{SIGTERM, "o", true, 9, {2, 4}, false, std::filesystem::path("p.json")},
       "stopped by SIGTERM: kept 2 of 9 frames (o/frame_00002.png ... o/frame_00004.png) and the project p.json"},
      {{SIGTERM, "o", true, 9, {}, false, std::filesystem::path("p.json")},
       "stopped by SIGTERM: kept the project p.json; no frame was finished"},
      {{SIGTERM, "a\nb", true, 9, {1}, false, std::nullopt},
       "stopped by SIGTERM: kept 1 of 9 frames (\"a\\nb/frame_00001.png\")"},
  };
  // The line must match exactly, so its wording, its punctuation and the five-digit zero-padded
  // frame numbers are all fixed.
  for (const Case& c : cases) EXPECT_EQ(StoppedRunText(c.run), c.expected);
}

} // namespace
