// The progress line: frame i of n, frames per second, time left.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/ravelline_render/output/progress.h"

namespace {

using ravelline_render::DurationText;
using ravelline_render::Progress;
using ravelline_render::ProgressBar;
using ravelline_render::ProgressStyle;
using ravelline_render::ProgressText;

TEST(CliProgressTest, TextShowsFrameRateAndTimeLeft) {
  EXPECT_EQ(ProgressText(0, 90, 0.0), "frame 0 of 90");
  EXPECT_EQ(ProgressText(10, 90, 2.0), "frame 10 of 90, 5.0 frames/s, 0:16 left");
  EXPECT_EQ(ProgressText(90, 90, 30.0), "frame 90 of 90, 3.0 frames/s, 0:00 left");
  EXPECT_EQ(ProgressText(1, 1000, 10.0), "frame 1 of 1000, 0.1 frames/s, 2:46:30 left");
}

// Seconds round up, so 0.2 shows 0:01 and 61.5 shows 1:02; from an hour on, an hour field is put
// in front.
TEST(CliProgressTest, DurationsRoundUpToWholeSeconds) {
  EXPECT_EQ(DurationText(0.0), "0:00");
  EXPECT_EQ(DurationText(0.2), "0:01");
  EXPECT_EQ(DurationText(59.0), "0:59");
  EXPECT_EQ(DurationText(61.5), "1:02");
  EXPECT_EQ(DurationText(3600.0), "1:00:00");
}

TEST(CliProgressTest, BarFillsInProportion) {
  EXPECT_EQ(ProgressBar(0, 4, 0.0, 8), "[--------] frame 0 of 4");
  // With 8 cells, 1 frame of 4 fills 8 · 1/4 = 2 of them.
  EXPECT_EQ(ProgressBar(1, 4, 1.0, 8).substr(0, 10), "[##------]");
  EXPECT_EQ(ProgressBar(4, 4, 1.0, 8).substr(0, 10), "[########]");
}

TEST(CliProgressTest, StylesWriteLinesABarOrNothing) {
  const auto written = [](ProgressStyle style) {
    std::ostringstream out;
    {
      // The inner block ends the Progress before the text is read, so anything it writes as it
      // finishes is included.
      Progress progress(out, style, 2);
      progress.FrameDone();
      progress.FrameDone();
    }
    return out.str();
  };
  const std::string lines = written(ProgressStyle::kLines);
  EXPECT_EQ(lines.rfind("frame 1 of 2", 0), 0u) << lines;
  EXPECT_NE(lines.find("\nframe 2 of 2"), std::string::npos) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);

  const std::string bar = written(ProgressStyle::kBar);
  EXPECT_EQ(std::count(bar.begin(), bar.end(), '\r'), 3) << "drawn at the start, redrawn in place";
  EXPECT_EQ(bar.back(), '\n') << "the line ends when the progress does";

  EXPECT_EQ(written(ProgressStyle::kQuiet), "");
}

} // namespace
