// --jobs and --render-threads: a render split over worker processes, or over
// render threads in one process, or both, writes what one process on one
// thread writes, counts every frame once, and stops at a failure.
#include <gtest/gtest.h>

#include "cli_tool_runner.h"
#include "tools/ravelline_render/output/ffmpeg_encoders.h"

namespace {

using ravelline_test::Example;
using ravelline_test::FrameName;
using ravelline_test::PngFiles;
using ravelline_test::ReadWholeFile;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;
using ravelline_test::UnfinishedFiles;

// Processes and render threads in each.
struct Split {
  int jobs;
  int threads;
  std::string Dir() const { return "jobs" + std::to_string(jobs) + "threads" + std::to_string(threads); }
  std::vector<std::string> Args() const {
    return {"--jobs", std::to_string(jobs), "--render-threads", std::to_string(threads)};
  }
};
constexpr Split kOneThread{1, 1};

// Random order (ORDER_MODIFIER 3) with motion blur: frames 1 to 7 of random_fade.json.
std::vector<std::string> RandomFadeArgs(const ScratchDir& scratch, const Split& split) {
  std::vector<std::string> args{
      Example("random_fade.json"), "-o", (scratch / split.Dir()).string(), "--downsample", "4", "--frames", "1-7"};
  for (const std::string& arg : split.Args()) args.push_back(arg);
  return args;
}

TEST(CliJobsTest, SplitRendersWriteTheBytesOfOneProcessOnOneThread) {
  ScratchDir scratch;
  const std::string ffmpeg = ravelline_test::FfmpegOnPath();
  // ProRes frames encode the same way every time, so the videos compare byte for byte too.
  const bool video = !ffmpeg.empty() && ravelline_render::FfmpegHasEncoder(ffmpeg, "prores_ks");
  const std::vector<Split> splits{kOneThread, {2, 1}, {3, 1}, {1, 2}, {1, 3}, {2, 2}};
  for (const Split& split : splits) {
    auto args = RandomFadeArgs(scratch, split);
    args.insert(args.end(), {"--video", video ? "mov" : "none", "-q"});
    const auto run = RunTool(args, scratch);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  const auto single = scratch / kOneThread.Dir();
  ASSERT_EQ(PngFiles(single).size(), 7u);
  for (const Split& split : splits) {
    const auto dir = scratch / split.Dir();
    SCOPED_TRACE(split.Dir());
    ASSERT_EQ(PngFiles(dir), PngFiles(single));
    for (int frame = 1; frame <= 7; ++frame) {
      EXPECT_TRUE(ReadWholeFile(dir / FrameName(frame)) == ReadWholeFile(single / FrameName(frame)))
          << FrameName(frame);
    }
    if (video) {
      const std::string one = ReadWholeFile(single / "random_fade.mov");
      ASSERT_FALSE(one.empty());
      EXPECT_TRUE(ReadWholeFile(dir / "random_fade.mov") == one) << "frames reached ffmpeg out of order";
    }
  }
}

TEST(CliJobsTest, RenderThreadsOutsideTheirRangeAreRefused) {
  ScratchDir scratch;
  for (const char* threads : {"0", "65", "-1"}) {
    const auto run = RunTool({"--render-threads", threads, "-q"}, scratch);
    EXPECT_EQ(run.exit_code, 2) << threads;
    EXPECT_NE(run.err.find(std::string("--render-threads ") + threads + ": expected a whole number from 1 to 64"),
              std::string::npos)
        << run.err;
  }
}

TEST(CliJobsTest, ProgressCountsEveryFrameOnce) {
  for (const Split& split : {Split{3, 1}, Split{1, 3}}) {
    ScratchDir scratch;
    SCOPED_TRACE(split.Dir());
    auto args = RandomFadeArgs(scratch, split);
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
}

// 1200 frames; at frame 2 alone the layer stands so far right that its frame
// is larger than any world the host allocates. The worker that renders frame
// 2 fails at its first frame, long before the others could render theirs.
constexpr const char* kFailsAtFrameTwo = R"({
  "composition": {"width": 160, "height": 90, "frame_rate": 10, "duration": 120.0},
  "layer": {"text": "Ab", "font_size": 40, "position": {"keyframes": [[0, [40, 60]], [0.1, [40000, 60]], [0.2, [40, 60]]]}},
  "effect": {"ORDER_MODIFIER": 3}})";

// A frame beyond the host's limit is found before any worker starts: every
// split of the work ends with the one line a single thread gives, and
// nothing is written.
TEST(CliJobsTest, AFrameBeyondTheLimitIsRefusedBeforeAnyWorkerStarts) {
  ScratchDir scratch;
  const auto scene = scratch.Write("fails.json", kFailsAtFrameTwo);
  const auto render = [&](const Split& split) {
    std::vector<std::string> args{scene.string(), "-o", (scratch / split.Dir()).string(), "--video", "none", "-q"};
    for (const std::string& arg : split.Args()) args.push_back(arg);
    return RunTool(args, scratch);
  };
  const auto single = render(kOneThread);
  ASSERT_EQ(single.exit_code, 2) << single.err;
  EXPECT_NE(single.err.find("fails.json: layer: frame 2: the text layer's frame is"), std::string::npos) << single.err;
  for (const Split& split : {kOneThread, Split{2, 1}, Split{3, 1}, Split{1, 3}, Split{2, 2}}) {
    SCOPED_TRACE(split.Dir());
    const auto run = render(split);
    EXPECT_EQ(run.exit_code, single.exit_code);
    EXPECT_EQ(run.err, single.err);
    EXPECT_FALSE(std::filesystem::exists(scratch / split.Dir()));
  }
}

} // namespace
