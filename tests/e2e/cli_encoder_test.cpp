// ffmpeg as it fails: an encoder that dies, fails or is killed while it
// writes, and an ffmpeg without the encoder a format needs. A stand-in
// ffmpeg on PATH plays each part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli_tool_runner.h"

namespace {

using ravelline_test::PngFiles;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;
using ravelline_test::UnfinishedFiles;

// A stand-in ffmpeg: it lists `encoders` when asked, and otherwise runs
// `encode` with $out set to the file it was told to write.
std::string InstallFfmpeg(const ScratchDir& scratch, const std::string& encoders, const std::string& encode) {
  std::filesystem::create_directories(scratch / "bin");
  const auto program = scratch.Write("bin/ffmpeg",
                                     "#!/bin/sh\n"
                                     "for a in \"$@\"; do last=$a; done\n"
                                     "case \" $* \" in *\" -encoders \"*)\n"
                                     "  printf 'Encoders:\\n ------\\n'\n"
                                     "  for e in " +
                                         encoders +
                                         "; do echo \" V..... $e  stand-in\"; done\n"
                                         "  exit 0;;\n"
                                         "esac\n"
                                         "out=${last#file:}\n" +
                                         encode + "\n");
  chmod(program.c_str(), 0755);
  return (scratch / "bin").string() + ":/usr/bin:/bin";
}

// Four small frames of the demo into `dir`.
std::vector<std::string> DemoArgs(const ScratchDir& scratch, std::vector<std::string> extra,
                                  const std::string& dir = "out") {
  std::vector<std::string> args{"-o", (scratch / dir).string(), "--downsample", "8", "--frames", "1-4", "-q"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

struct EncoderFailure {
  const char* name;
  const char* encode;                // the stand-in's part
  std::vector<std::string> options;  // besides the demo's
  std::vector<std::string> expected; // parts of the error line
};

void PrintTo(const EncoderFailure& failure, std::ostream* out) { *out << failure.name; }

const EncoderFailure kEncoderFailures[] = {
    {"DiesAtOnce",
     "echo 'Unknown encoder libx264' >&2; exit 8",
     {"--jobs", "1"},
     {"ffmpeg ", "(exit code 8) writing ", "demo.mp4: Unknown encoder libx264"}},
    {"FailsAtTheEnd",
     "cat > \"$out\"; printf 'frame=4\\nConversion failed!\\n\\n' >&2; exit 1",
     {"--jobs", "2"},
     {"ffmpeg failed (exit code 1) writing ", "demo.mp4: Conversion failed!"}},
    {"KilledWhileWriting",
     "head -c 1000 > \"$out\"; kill -9 $$",
     {"--jobs", "2", "--frames-out", "none"},
     {"ffmpeg ", "(signal 9 (Killed)) writing ", "demo.mp4"}},
};

class CliEncoderFailureTest : public ::testing::TestWithParam<EncoderFailure> {};

TEST_P(CliEncoderFailureTest, ExitsWithOneLineAndLeavesNoVideoBehind) {
  const EncoderFailure& failure = GetParam();
  ScratchDir scratch;
  const std::string path = InstallFfmpeg(scratch, "libx264", failure.encode);
  const auto run = RunTool(DemoArgs(scratch, failure.options), scratch, path);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  ASSERT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.rfind("ravelline-render: ", 0), 0u) << run.err;
  for (const std::string& part : failure.expected) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(scratch / "out" / "demo.mp4"));
  EXPECT_TRUE(UnfinishedFiles(scratch / "out").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CliEncoderFailureTest, ::testing::ValuesIn(kEncoderFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliEncoderTest, AMissingEncoderIsSaidInOneLineBeforeRendering) {
  ScratchDir scratch;
  const std::string path = InstallFfmpeg(scratch, "libx264 gif", "exit 99");
  // Not quiet: the note comes before the first progress line.
  auto args = DemoArgs(scratch, {"--video", "mov"});
  args.erase(std::find(args.begin(), args.end(), "-q"));
  const auto run = RunTool(args, scratch, path);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string note = "ravelline-render: " + (scratch / "bin" / "ffmpeg").string() +
                           " has no prores_ks encoder: writing PNG frames only, no mov video\n";
  EXPECT_EQ(run.err.rfind(note, 0), 0u) << run.err;
  EXPECT_EQ(run.err.find("prores_ks", note.size()), std::string::npos) << "said once";
  EXPECT_EQ(PngFiles(scratch / "out").size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(scratch / "out" / "demo.mov"));

  // With no PNG frames to write there is nothing left to do.
  const auto alone = RunTool(DemoArgs(scratch, {"--video", "webm", "--frames-out", "none"}, "alone"), scratch, path);
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_EQ(alone.err, "ravelline-render: " + (scratch / "bin" / "ffmpeg").string() +
                           " has no libvpx-vp9 encoder: cannot write the webm video (and --frames-out none)\n");
  EXPECT_FALSE(std::filesystem::exists(scratch / "alone"));
}

} // namespace
