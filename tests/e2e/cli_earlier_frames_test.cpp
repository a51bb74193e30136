// Frames of an earlier, longer render left in the output folder past the
// scene's last frame are counted in a warning, or removed with --clean; no
// other file of the folder is touched.
#include <gtest/gtest.h>

#include "cli_tool_runner.h"
#include "tool_lines.h"

namespace {

using ravelline_test::FrameName;
using ravelline_test::PngFiles;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

struct EarlierFrames {
  const char* name;
  std::vector<std::string> arguments;
  int earlier_last;                 // the earlier render's frames 1 to this one are in the folder
  std::string said;                 // the line after "ravelline-render: ", DIR standing for the folder; empty: none
  std::vector<std::string> remains; // the PNG files afterwards
};

void PrintTo(const EarlierFrames& earlier, std::ostream* out) { *out << earlier.name; }

const EarlierFrames kEarlierFramesCases[] = {
    {"Warned",
     {},
     4,
     "warning: DIR holds 2 frames of an earlier render past this scene's last frame 2 (frame_00003.png ... "
     "frame_00004.png); --clean removes them",
     {FrameName(1), FrameName(2), FrameName(3), FrameName(4)}},
    {"OneWarned",
     {},
     3,
     "warning: DIR holds 1 frame of an earlier render past this scene's last frame 2 "
     "(frame_00003.png); --clean removes them",
     {FrameName(1), FrameName(2), FrameName(3)}},
    {"Cleaned",
     {"--clean"},
     4,
     "--clean: removed 2 frames of an earlier render from DIR (frame_00003.png ... frame_00004.png)",
     {FrameName(1), FrameName(2)}},
    {"NoneLeft", {}, 2, "", {FrameName(1), FrameName(2)}},
    {"CleanWithNoneLeft", {"--clean"}, 1, "", {FrameName(1), FrameName(2)}},
};

class CliEarlierFramesTest : public ::testing::TestWithParam<EarlierFrames> {};

TEST_P(CliEarlierFramesTest, FramesPastTheScenesLastAreNamedOrRemoved) {
  const EarlierFrames& earlier = GetParam();
  ScratchDir scratch;
  const std::filesystem::path out = scratch / "out";
  std::filesystem::create_directories(out);
  for (int frame = 1; frame <= earlier.earlier_last; ++frame) scratch.Write("out/" + FrameName(frame), "earlier");
  // Files that only look like frames, which no run touches.
  for (const char* other : {"frame_9.png", "frame_00009.png.bak", "notes.txt", "frame_00009.jpg"})
    scratch.Write(std::string("out/") + other, "mine");
  const std::string scene = scratch
                                .Write("scene.json", R"({"composition": {"width": 100, "height": 60,
                                  "frame_rate": 10, "duration": 0.2}, "layer": {"text": "A"}})")
                                .string();
  std::vector<std::string> args{scene, "-o", out.string(), "--video", "none"};
  args.insert(args.end(), earlier.arguments.begin(), earlier.arguments.end());
  const auto run = RunTool(args, scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string said = earlier.said;
  if (const size_t at = said.find("DIR"); at != std::string::npos) said.replace(at, 3, out.string());
  EXPECT_EQ(ravelline_test::ToolLines(run.err), said.empty() ? "" : "ravelline-render: " + said + "\n");
  std::vector<std::string> remains = earlier.remains;
  remains.push_back("frame_9.png"); // last by name
  EXPECT_EQ(PngFiles(out), remains);
  for (const char* other : {"frame_9.png", "frame_00009.png.bak", "notes.txt", "frame_00009.jpg"})
    EXPECT_TRUE(std::filesystem::exists(out / other)) << other;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliEarlierFramesTest, ::testing::ValuesIn(kEarlierFramesCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
