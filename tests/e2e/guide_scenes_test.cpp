// The user guide's scenes (examples/guide/*.json), each rendered once at an
// eighth of its size so that none of them stops rendering unseen; and each
// has its picture in docs/guide/, shown by docs/guide.md.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "cli_tool_runner.h"

namespace {

namespace fs = std::filesystem;
using ravelline_test::PngFiles;
using ravelline_test::ReadWholeFile;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

const fs::path kSourceDir = RAVELLINE_SOURCE_DIR;

// Names of the files in `dir` that end in `extension`, without it, sorted.
std::vector<std::string> Stems(const fs::path& dir, const std::string& extension) {
  std::vector<std::string> stems;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == extension) stems.push_back(entry.path().stem().string());
  }
  std::sort(stems.begin(), stems.end());
  return stems;
}

std::vector<std::string> GuideScenes() { return Stems(kSourceDir / "examples/guide", ".json"); }

TEST(GuideScenesTest, EveryGroupsSceneHasItsPictureInTheGuide) {
  const std::vector<std::string> scenes = GuideScenes();
  ASSERT_GE(scenes.size(), 6u) << "the main controls and the five groups";
  EXPECT_EQ(Stems(kSourceDir / "docs/guide", ".gif"), scenes) << "one picture per scene, no other";
  const std::string guide = ReadWholeFile(kSourceDir / "docs/guide.md");
  for (const std::string& scene : scenes) {
    EXPECT_NE(guide.find("](guide/" + scene + ".gif)"), std::string::npos) << scene << ".gif is not in the guide";
  }
}

class GuideSceneTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GuideSceneTest, RendersEveryFrameSmall) {
  const fs::path scene = kSourceDir / "examples/guide" / (GetParam() + ".json");
  const nlohmann::json composition = nlohmann::json::parse(ReadWholeFile(scene))["composition"];
  // The guide's scenes last a whole number of frames.
  const auto frames =
      size_t(std::lround(composition["duration"].get<double>() * composition["frame_rate"].get<double>()));

  ScratchDir scratch;
  const auto run = RunTool({scene.string(), "-o", (scratch / "out").string(), "--downsample", "8", "--video", "none",
                            "--jobs", "1", "--quiet"},
                           scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> pngs = PngFiles(scratch / "out");
  ASSERT_EQ(pngs.size(), frames);
  // The picture moves: its first and last frames differ.
  EXPECT_NE(ReadWholeFile(scratch / "out" / pngs.front()), ReadWholeFile(scratch / "out" / pngs.back()));
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideSceneTest, ::testing::ValuesIn(GuideScenes()),
                         [](const auto& info) { return info.param; });

} // namespace
