// --jobs: a render split over worker processes writes what one process
// writes, counts every worker's frames, and stops at a worker's failure.
#include <gtest/gtest.h>

#include "cli_tool_runner.h"
#include "tools/ravelline_render/ffmpeg_encoders.h"

namespace {

using ravelline_test::Example;
using ravelline_test::FrameName;
using ravelline_test::PngFiles;
using ravelline_test::ReadWholeFile;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;
using ravelline_test::UnfinishedFiles;

// Random order (ORDER_MODIFIER 3) with motion blur: frames 1 to 7 of random_fade.json.
std::vector<std::string> RandomFadeArgs(const ScratchDir& scratch, const std::string& dir, int jobs) {
  return {Example("random_fade.json"), "-o", (scratch / dir).string(), "--downsample", "4", "--frames", "1-7", "--jobs",
          std::to_string(jobs)};
}

TEST(CliJobsTest, SplitRendersWriteTheBytesOfOneProcess) {
  ScratchDir scratch;
  const std::string ffmpeg = ravelline_test::FfmpegOnPath();
  // ProRes frames encode the same way every time, so the videos compare byte for byte too.
  const bool video = !ffmpeg.empty() && ravelline_render::FfmpegHasEncoder(ffmpeg, "prores_ks");
  for (int jobs : {1, 2, 3}) {
    auto args = RandomFadeArgs(scratch, "jobs" + std::to_string(jobs), jobs);
    args.insert(args.end(), {"--video", video ? "mov" : "none", "-q"});
    const auto run = RunTool(args, scratch);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  ASSERT_EQ(PngFiles(scratch / "jobs1").size(), 7u);
  for (int jobs : {2, 3}) {
    const std::string dir = "jobs" + std::to_string(jobs);
    SCOPED_TRACE(dir);
    ASSERT_EQ(PngFiles(scratch / dir), PngFiles(scratch / "jobs1"));
    for (int frame = 1; frame <= 7; ++frame) {
      EXPECT_TRUE(ReadWholeFile(scratch / dir / FrameName(frame)) ==
                  ReadWholeFile(scratch / "jobs1" / FrameName(frame)))
          << FrameName(frame);
    }
    if (video) {
      const std::string single = ReadWholeFile(scratch / "jobs1" / "random_fade.mov");
      ASSERT_FALSE(single.empty());
      EXPECT_TRUE(ReadWholeFile(scratch / dir / "random_fade.mov") == single) << "frames reached ffmpeg out of order";
    }
  }
}

TEST(CliJobsTest, ProgressCountsEveryWorkersFrames) {
  ScratchDir scratch;
  auto args = RandomFadeArgs(scratch, "out", 3);
  args.insert(args.end(), {"--video", "none"});
  const auto run = RunTool(args, scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Not a terminal: one line per frame, whichever worker rendered it.
  for (int done = 1; done <= 7; ++done) {
    const std::string line = "frame " + std::to_string(done) + " of 7";
    const size_t at = run.err.find(line);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << run.err;
  }
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 7) << run.err;
}

// 1200 frames; at frame 2 alone the layer stands so far right that its frame
// is larger than any world the host allocates. The worker that renders frame
// 2 fails at its first frame, long before the others could render theirs.
constexpr const char* kFailsAtFrameTwo = R"({
  "composition": {"width": 160, "height": 90, "frame_rate": 10, "duration": 120.0},
  "layer": {"text": "Ab", "font_size": 40, "position": {"keyframes": [[0, [40, 60]], [0.1, [40000, 60]], [0.2, [40, 60]]]}},
  "effect": {"ORDER_MODIFIER": 3}})";

TEST(CliJobsTest, AFailingWorkerStopsTheOthersAndItsFailureIsTheOneProcessFailure) {
  ScratchDir scratch;
  const auto scene = scratch.Write("fails.json", kFailsAtFrameTwo);
  const auto render = [&](int jobs) {
    const auto dir = scratch / ("jobs" + std::to_string(jobs));
    return RunTool({scene.string(), "-o", dir.string(), "--video", "none", "-q", "--jobs", std::to_string(jobs)},
                   scratch);
  };
  const auto single = render(1);
  ASSERT_EQ(single.exit_code, 2) << single.err;
  EXPECT_NE(single.err.find("fails.json: layer: frame 2: the text layer's frame is"), std::string::npos) << single.err;
  for (int jobs : {2, 3}) {
    SCOPED_TRACE("--jobs " + std::to_string(jobs));
    const auto split = render(jobs);
    EXPECT_EQ(split.exit_code, single.exit_code);
    EXPECT_EQ(split.err, single.err);
    const auto dir = scratch / ("jobs" + std::to_string(jobs));
    const std::vector<std::string> written = PngFiles(dir);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), FrameName(1));
    EXPECT_LT(written.size(), 600u) << "the other workers went on through half of the 1200 frames";
    EXPECT_TRUE(UnfinishedFiles(dir).empty());
  }
}

} // namespace
