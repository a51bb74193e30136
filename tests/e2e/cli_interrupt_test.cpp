// A render stopped by SIGINT, SIGTERM or SIGHUP stops its workers and
// ffmpeg, removes every unfinished file, keeps the frames it finished and
// ends with 128 + the signal's number and one line saying what it kept.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "cli_tool_runner.h"

namespace {

using ravelline_test::FrameName;
using ravelline_test::PngFiles;
using ravelline_test::ScratchDir;
using ravelline_test::StartTool;
using ravelline_test::UnfinishedFiles;

struct Interruption {
  const char* name;
  int signal;
  const char* signal_name;
  int jobs;
  std::vector<std::string> arguments;
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.name; }

const Interruption kInterruptions[] = {
    {"SigintInOneProcess", SIGINT, "SIGINT", 1, {"--video", "mov"}},
    {"SigtermInWorkers", SIGTERM, "SIGTERM", 2, {"--video", "mov"}},
    {"SighupWithoutVideo", SIGHUP, "SIGHUP", 1, {"--video", "none"}},
};

// Far more frames than are rendered before the signal.
constexpr const char* kLongScene =
    R"({"composition": {"width": 640, "height": 360, "frame_rate": 30, "duration": 60},
        "layer": {"text": "Stop me", "font_size": 90}})";

class CliInterruptTest : public ::testing::TestWithParam<Interruption> {};

TEST_P(CliInterruptTest, KeepsTheFinishedFramesAndRemovesEveryUnfinishedFile) {
  const Interruption& interruption = GetParam();
  if (ravelline_test::FfmpegOnPath().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  ScratchDir scratch;
  const std::filesystem::path out = scratch / "out";
  std::vector<std::string> args{scratch.Write("long.json", kLongScene).string(), "-o", out.string(), "--jobs",
                                std::to_string(interruption.jobs)};
  args.insert(args.end(), interruption.arguments.begin(), interruption.arguments.end());
  auto tool = StartTool(args, scratch);
  ASSERT_GT(tool.pid(), 0);
  // The signal comes once some frames are written, whenever that is.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!std::filesystem::exists(out / FrameName(3)) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(std::filesystem::exists(out / FrameName(3)));
  ASSERT_EQ(kill(tool.pid(), interruption.signal), 0);
  const auto run = tool.Wait();

  EXPECT_EQ(run.exit_code, 128 + interruption.signal) << run.err;
  const std::vector<std::string> frames = PngFiles(out);
  ASSERT_GE(frames.size(), 3u);
  ASSERT_LT(frames.size(), 1800u) << "the render ended before the signal";
  // The frames kept are the first ones, each whole. One process writes them
  // in order; workers finish theirs side by side, so a frame another worker
  // had not finished is missing among the last ones: one a worker at most.
  EXPECT_EQ(frames.front(), FrameName(1));
  for (const std::string& frame : frames) {
    const std::string png = ravelline_test::ReadWholeFile(out / frame);
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << frame;
  }
  const int last = std::stoi(frames.back().substr(std::string("frame_").size()));
  EXPECT_LT(last - int(frames.size()), interruption.jobs) << "kept " << frames.size() << " up to " << frames.back();
  EXPECT_TRUE(UnfinishedFiles(out).empty());
  EXPECT_FALSE(std::filesystem::exists(out / "long.mov"));
  // One line, the last, saying what was kept.
  const std::string line = "ravelline-render: stopped by " + std::string(interruption.signal_name) + ": kept " +
                           std::to_string(frames.size()) + " of 1800 frames (" + (out / FrameName(1)).string() +
                           " ... " + (out / frames.back()).string() + ")";
  EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
  EXPECT_EQ(run.err.find('\n', run.err.find(line)), run.err.size() - 1) << run.err;
}

// A batch stops the same way: the row under way keeps its whole frames, its
// unfinished video is removed, and the line says the same command renders
// the rest.
TEST(CliInterruptBatchTest, KeepsWholeFramesAndRemovesTheUnfinishedVideo) {
  if (ravelline_test::FfmpegOnPath().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  ScratchDir scratch;
  const std::string data = scratch.Write("rows.csv", "name,layer.text\na,One\nb,Two\n").string();
  auto tool = StartTool({scratch.Write("long.json", kLongScene).string(), "--data", data, "-o",
                         (scratch / "out" / "{name}").string(), "--video", "mov"},
                        scratch);
  ASSERT_GT(tool.pid(), 0);
  const std::filesystem::path row = scratch / "out" / "a";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!std::filesystem::exists(row / FrameName(3)) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(std::filesystem::exists(row / FrameName(3)));
  ASSERT_EQ(kill(tool.pid(), SIGTERM), 0);
  const auto run = tool.Wait();

  EXPECT_EQ(run.exit_code, 143) << run.err;
  EXPECT_GE(PngFiles(row).size(), 3u);
  EXPECT_TRUE(UnfinishedFiles(row).empty());
  EXPECT_FALSE(std::filesystem::exists(row / "long.mov"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "out" / "b"));
  EXPECT_NE(run.err.find("ravelline-render: stopped by SIGTERM: no row was finished; the frames written whole stay, "
                         "the unfinished files are removed, and the same command renders the rest\n"),
            std::string::npos)
      << run.err;
}

// A batch of videos alone, stopped while the second row renders and the
// first row's video still encodes: the progress counted the first row as
// rendered, and the line says what became of its video; it names no frames.
TEST(CliInterruptBatchTest, AVideoOnlyBatchSaysWhatBecameOfTheVideoStillEncoding) {
  if (ravelline_test::FfmpegOnPath().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  ScratchDir scratch;
  const std::string data =
      scratch.Write("rows.csv", "name,layer.text,composition.duration\na,One,0.2\nb,Two,60\n").string();
  auto tool = StartTool({scratch.Write("long.json", kLongScene).string(), "--data", data, "--video-file",
                         (scratch / "out" / "{name}.mov").string(), "--frames-out", "none"},
                        scratch);
  ASSERT_GT(tool.pid(), 0);
  EXPECT_TRUE(tool.WaitForErr("row 1 of 2 done", std::chrono::seconds(120)));
  ASSERT_EQ(kill(tool.pid(), SIGTERM), 0);
  const auto run = tool.Wait();

  EXPECT_EQ(run.exit_code, 143) << run.err;
  EXPECT_NE(run.err.find("ravelline-render: stopped by SIGTERM: no row was finished; the video of the row rendered "
                         "last, " +
                         (scratch / "out" / "a.mov").string() +
                         ", was still being encoded and is removed; the unfinished files are removed, and the same "
                         "command renders the rest\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(scratch / "out")) << "no video, whole or not, and no record";
}

INSTANTIATE_TEST_SUITE_P(Cases, CliInterruptTest, ::testing::ValuesIn(kInterruptions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
