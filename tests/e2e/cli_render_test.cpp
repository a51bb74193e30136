// ravelline-render renders scenes into PNG frames and videos.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "cli_tool_runner.h"
#include "minihost/host.h"
#include "minihost/render/layer_render.h"
#include "tools/ravelline_render/output/png_output.h"
#include "tools/ravelline_render/output/video_output.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace {

using nlohmann::json;
using ravelline_test::Example;
using ravelline_test::FfmpegOnPath;
using ravelline_test::FrameName;
using ravelline_test::PngFiles;
using ravelline_test::ReadWholeFile;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

// Pixels that differ from `background` by more than a rounding step.
long PixelsApartFrom(const minihost::WorldBuffer& image, const std::array<std::uint8_t, 3>& background) {
  // A pixel counts when its largest channel difference exceeds 2. Against a (10, 10, 10)
  // background, (13, 10, 10) counts and (12, 10, 10) does not. Alpha is not compared.
  const PF_EffectWorld view = image.View();
  long count = 0;
  for (A_long y = 0; y < view.height; ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(view, y);
    for (A_long x = 0; x < view.width; ++x) {
      const int d = std::max({std::abs(row[x].red - background[0]), std::abs(row[x].green - background[1]),
                              std::abs(row[x].blue - background[2])});
      count += d > 2;
    }
  }
  return count;
}

// Gives the background colour that the scene file's composition declares, so rendered frames can
// be compared against it.
std::array<std::uint8_t, 3> SceneBackground(const std::string& scene_file) {
  const ravelline_render::SceneDocument document = ravelline_render::LoadSceneFile(scene_file);
  return ravelline_render::ReadSceneSetup(document.json).comp.background;
}

TEST(CliRenderTest, TheBuiltInDemoShowsTextInEveryFrameAndMakesAVideo) {
  ScratchDir scratch;
  const auto out = scratch / "demo";
  // With no scene argument the tool renders its built-in demo, whose background is read from
  // demo.json below; -q keeps stdout empty.
  const auto run = RunTool({"-o", out.string(), "--downsample", "4", "-q"}, scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");

  const auto background = SceneBackground(Example("demo.json"));
  const std::vector<std::string> frames = PngFiles(out);
  ASSERT_EQ(frames.size(), 90u); // 3 s at 30 frames per second
  for (int frame = 1; frame <= 90; ++frame) {
    SCOPED_TRACE(FrameName(frame));
    const auto image = ravelline_render::ReadPng(out / FrameName(frame));
    EXPECT_EQ(image->width(), 320);
    EXPECT_EQ(image->height(), 180);
    // More than 10 pixels off the background in each frame means the text is drawn in every frame,
    // not only in some.
    EXPECT_GT(PixelsApartFrom(*image, background), 10);
  }
  // The video is checked only when ffmpeg is found; without --video the file made here is an MP4
  // named after the scene.
  if (!FfmpegOnPath().empty()) {
    const std::string video = ReadWholeFile(out / "demo.mp4");
    ASSERT_GT(video.size(), 1000u);
    EXPECT_EQ(video.substr(4, 4), "ftyp"); // an MP4 file starts with its file-type box
  }
}

TEST(CliRenderTest, ASubRangeWritesTheSameFilesAsTheFullRender) {
  ScratchDir scratch;
  // Half a second of the demo: frames 1 to 15.
  const std::vector<std::string> common{
      "--downsample", "4", "--video", "none", "-q", "--set", "composition.duration=0.5"};
  // Both runs share every option except -o and --frames, so any difference in the files comes from
  // rendering only part of the range.
  auto full_args = common;
  full_args.insert(full_args.end(), {"-o", (scratch / "full").string()});
  ASSERT_EQ(RunTool(full_args, scratch).exit_code, 0);
  auto part_args = common;
  part_args.insert(part_args.end(), {"-o", (scratch / "part").string(), "--frames", "10-12"});
  ASSERT_EQ(RunTool(part_args, scratch).exit_code, 0);

  ASSERT_EQ(PngFiles(scratch / "full").size(), 15u);
  EXPECT_EQ(PngFiles(scratch / "part"), (std::vector<std::string>{FrameName(10), FrameName(11), FrameName(12)}));
  for (int frame = 10; frame <= 12; ++frame) {
    SCOPED_TRACE(FrameName(frame));
    const std::string whole = ReadWholeFile(scratch / "full" / FrameName(frame));
    ASSERT_FALSE(whole.empty());
    // Equal bytes show that frame n rendered on its own matches frame n rendered after all the
    // earlier frames.
    EXPECT_TRUE(whole == ReadWholeFile(scratch / "part" / FrameName(frame)));
  }
}

TEST(CliRenderTest, SetOverridesEffectParametersAndAnySceneValue) {
  ScratchDir scratch;
  const auto scene = scratch.Write("guide.json", R"({
    "composition": {"width": 200, "height": 100, "frame_rate": 10, "duration": 0.1, "background": "#000000"},
    "layer": {"text": "Hi", "font_size": 40, "position": [100, 60]},
    "effect": {"SHOW_GUIDE": true}})");
  // Reads frame 1's width and the red of its top-left pixel, which is enough to tell the guide's
  // grey from the black background.
  const auto corner = [&](const std::string& dir) {
    const auto image = ravelline_render::ReadPng(scratch / dir / FrameName(1));
    return std::make_tuple(image->width(), minihost::PixelRow8(image->View(), 0)[0].red);
  };
  ASSERT_EQ(RunTool({scene.string(), "-o", (scratch / "as_is").string(), "--video", "none", "-q"}, scratch).exit_code,
            0);
  EXPECT_EQ(corner("as_is"), std::make_tuple(200, 128)); // the guide fills the frame with grey

  const auto run = RunTool({scene.string(), "-o", (scratch / "set").string(), "--video", "none", "-q", "--set",
                            "SHOW_GUIDE=false", "--set", "composition.width=160"},
                           scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // With the guide off, the corner shows the black background, and the width follows the override.
  EXPECT_EQ(corner("set"), std::make_tuple(160, 0));
}

// `--set ORDER_MODIFIER=reverse` is `--set ORDER_MODIFIER=2`, as is the
// module's own 反转; another choice gives other frames.
TEST(CliRenderTest, PopupsTypedByNameRenderAsTheirNumbers) {
  ScratchDir scratch;
  const auto scene = scratch.Write("moving.json", R"({
    "composition": {"width": 200, "height": 80, "frame_rate": 10, "duration": 0.4},
    "layer": {"text": "Hello", "font_size": 30, "position": {"keyframes": [[0, [40, 50]], [0.4, [160, 50]]]}},
    "effect": {"DELAY_FRAMES": 1}})");
  const auto frame = [&](const std::string& order) {
    // Each choice gets its own directory, named by a hash of its text, so the runs do not
    // overwrite each other's frame 3.
    const std::string dir = "order_" + std::to_string(std::hash<std::string>{}(order));
    const auto run = RunTool({scene.string(), "-o", (scratch / dir).string(), "--frames", "3", "--video", "none", "-q",
                              "--set", "ORDER_MODIFIER=" + order},
                             scratch);
    EXPECT_EQ(run.exit_code, 0) << order << ": " << run.err;
    return ReadWholeFile(scratch / dir / FrameName(3));
  };
  // The numbered choice is the reference. The English name in either case, and the module's own
  // name, must give the same bytes.
  const std::string numbered = frame("2");
  ASSERT_FALSE(numbered.empty());
  EXPECT_EQ(frame("reverse"), numbered);
  EXPECT_EQ(frame("Reverse"), numbered);
  EXPECT_EQ(frame("反转"), numbered);
  // A different choice must change frame 3, so the matches above cannot come from the choice being
  // ignored.
  EXPECT_NE(frame("none"), numbered);
}

// The alpha masks of two worlds of one size: pixels covered by both, by either.
std::pair<long, long> Overlap(const PF_EffectWorld& a, const PF_EffectWorld& b) {
  long both = 0, either = 0;
  // Only the area that both worlds share is compared, and an alpha above 127 counts as covered.
  for (A_long y = 0; y < std::min(a.height, b.height); ++y) {
    for (A_long x = 0; x < std::min(a.width, b.width); ++x) {
      const bool in_a = minihost::PixelRow8(a, y)[x].alpha > 127;
      const bool in_b = minihost::PixelRow8(b, y)[x].alpha > 127;
      both += in_a && in_b;
      either += in_a || in_b;
    }
  }
  return {both, either};
}

TEST(CliRenderTest, LayerOutputOfAStillLayerShowsTheUnitsWhereTheLayersTextIs) {
  ScratchDir scratch;
  const std::string scene_text = R"({
    "composition": {"width": 320, "height": 160, "frame_rate": 10, "duration": 0.5},
    "layer": {"text": "Still text", "font_size": 48, "position": [160, 90], "fill_color": "#40c0ff"},
    "effect": {"DELAY_FRAMES": 3, "ORDER_MODIFIER": 3}})";
  const auto scene = scratch.Write("still.json", scene_text);
  const auto run = RunTool(
      {scene.string(), "-o", (scratch / "out").string(), "--output", "layer", "--frames", "4", "--video", "none", "-q"},
      scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto output = ravelline_render::ReadPng(scratch / "out" / FrameName(4));

  // The layer's own image at that frame, as the host draws it for the effect's input.
  minihost::Host host;
  const auto document = ravelline_render::ParseSceneText(scene_text, "still.json", "still");
  const auto setup = ravelline_render::ReadSceneSetup(document.json);
  // The same scene is placed into a separate Host, so the layer's image can be drawn directly,
  // outside the tool.
  ravelline_render::PlaceScene(setup, host.project());
  // Frame 4 at 10 frames per second is the time 0.3 s, because frames are numbered from 1.
  const minihost::LayerImage own = minihost::RenderLayerImage(host, 0.3, 1.0, 1.0);

  ASSERT_EQ(output->width(), own.world->width());
  ASSERT_EQ(output->height(), own.world->height());
  const auto [both, either] = Overlap(output->View(), own.world->View());
  ASSERT_GT(either, 1000);
  // At least nine in ten of the pixels covered in either image must be covered in both, which
  // leaves room for edges that differ.
  EXPECT_GT(double(both) / double(either), 0.9);
  // The layer output is the effect's world: transparent where there is no text.
  EXPECT_EQ(minihost::PixelRow8(output->View(), 0)[0].alpha, 0);
}

json LoadJson(const std::filesystem::path& path) { return json::parse(ReadWholeFile(path)); }

TEST(CliRenderTest, SaveProjectKeepsTheValuesTheModuleWroteForTheNextRun) {
  ScratchDir scratch;
  const auto scene = scratch.Write("fresh.json", R"({
    "composition": {"width": 240, "height": 120, "frame_rate": 10, "duration": 0.3},
    "layer": {"text": "Blue", "font_size": 60, "position": [120, 80], "fill_color": "#3366cc"},
    "effect": {"DELAY_FRAMES": 2}})");
  // --save-project writes the scene with the effect values as they stand after the run.
  const auto first = RunTool({scene.string(), "-o", (scratch / "a").string(), "--save-project",
                              (scratch / "saved.json").string(), "--video", "none", "-q"},
                             scratch);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const json saved = LoadJson(scratch / "saved.json");
  // The first UI update detected the layer's colour (the module writes alpha 0) and latched IS_INIT.
  EXPECT_EQ(saved["effect"]["FILL_COLOR"], "#3366cc00");
  EXPECT_EQ(saved["effect"]["IS_INIT"], true);
  // Values given in the scene are saved unchanged, next to the ones the module wrote.
  EXPECT_EQ(saved["effect"]["DELAY_FRAMES"], 2);
  EXPECT_EQ(saved["layer"]["text"], "Blue");

  // Rendering from the saved project and saving again must give the same project and the same
  // frames, so a saved project reproduces itself.
  const auto second = RunTool({(scratch / "saved.json").string(), "-o", (scratch / "b").string(), "--save-project",
                               (scratch / "again.json").string(), "--video", "none", "-q"},
                              scratch);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(ReadWholeFile(scratch / "again.json"), ReadWholeFile(scratch / "saved.json"));
  for (int frame = 1; frame <= 3; ++frame)
    EXPECT_TRUE(ReadWholeFile(scratch / "a" / FrameName(frame)) == ReadWholeFile(scratch / "b" / FrameName(frame)));
}

TEST(CliRenderTest, PressingTheDetectButtonReplacesAKeptFillColour) {
  ScratchDir scratch;
  const auto scene = scratch.Write("kept.json", R"({
    "composition": {"width": 240, "height": 120, "frame_rate": 10, "duration": 0.1},
    "layer": {"text": "Green", "font_size": 50, "position": [120, 80], "fill_color": "#20a040"},
    "effect": {"FILL_COLOR": "#ff0000", "IS_INIT": true}})");
  const auto saved = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args{scene.string(),
                                  "-o",
                                  (scratch / "out").string(),
                                  "--save-project",
                                  (scratch / "saved.json").string(),
                                  "--video",
                                  "none",
                                  "-q"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = RunTool(args, scratch);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return LoadJson(scratch / "saved.json")["effect"]["FILL_COLOR"];
  };
  EXPECT_EQ(saved({}), "#ff0000"); // IS_INIT on: no detection at the UI update
  // Pressing DETECT_FILL_COLOR replaces the kept colour with the layer's fill, again with alpha 00
  // as the first UI update writes it.
  EXPECT_EQ(saved({"--press-button", "DETECT_FILL_COLOR"}), "#20a04000");
}

TEST(CliRenderTest, EveryExampleRenders) {
  ScratchDir scratch;
  int examples = 0;
  // RAVELLINE_SOURCE_DIR names the source tree; only the .json files in its examples directory
  // count as examples.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(RAVELLINE_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".json") continue;
    ++examples;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    const auto out = scratch / name;
    const auto run = RunTool(
        {entry.path().string(), "-o", out.string(), "--downsample", "4", "--frames", "1-2", "--video", "none", "-q"},
        scratch);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(PngFiles(out), (std::vector<std::string>{FrameName(1), FrameName(2)}));
    const auto document = ravelline_render::LoadSceneFile(entry.path());
    const auto setup = ravelline_render::ReadSceneSetup(document.json, document.dir);
    const long shown = PixelsApartFrom(*ravelline_render::ReadPng(out / FrameName(2)), setup.comp.background);
    // A solid layer has no text for the effect to draw, so its frame must match the background
    // everywhere; any other layer must differ somewhere.
    if (setup.layer.type == minihost::LayerType::kSolid) {
      EXPECT_EQ(shown, 0) << "the effect draws nothing for a layer without text";
    } else {
      EXPECT_GT(shown, 0);
    }
  }
  // The count keeps the test from passing when the loop found few or no example files.
  EXPECT_GE(examples, 8);
}

TEST(CliRenderTest, WithoutFfmpegItSaysSoOnceAndWritesFramesOnly) {
  ScratchDir scratch;
  std::filesystem::create_directory(scratch / "empty_bin");
  const auto out = scratch / "out";
  // The empty directory passed as RunTool's third argument leaves no ffmpeg to find, so the note
  // must appear.
  const auto run =
      RunTool({"-o", out.string(), "--downsample", "8", "--frames", "1-3"}, scratch, (scratch / "empty_bin").string());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string note = "ffmpeg is not on PATH";
  const size_t first = run.err.find(note);
  ASSERT_NE(first, std::string::npos) << run.err;
  // The note must not repeat for each frame; searching again from just past the first hit finds
  // any second copy.
  EXPECT_EQ(run.err.find(note, first + 1), std::string::npos) << "said more than once";
  EXPECT_EQ(PngFiles(out).size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(out / "demo.mp4"));
  // Not a terminal: one plain progress line per frame; the paths written on stdout.
  EXPECT_NE(run.err.find("frame 3 of 3"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find((out / FrameName(3)).string()), std::string::npos) << run.out;
}

TEST(CliRenderTest, GifVideoHoldsTheFrames) {
  if (FfmpegOnPath().empty()) GTEST_SKIP() << "ffmpeg is not on PATH";
  ScratchDir scratch;
  const auto out = scratch / "out";
  // The GIF is named after the demo scene, and its path is printed on stdout.
  const auto run = RunTool({"-o", out.string(), "--downsample", "8", "--frames", "20-24", "--video", "gif"}, scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // GIF89a is the signature at the start of a GIF file.
  EXPECT_EQ(ReadWholeFile(out / "demo.gif").substr(0, 6), "GIF89a");
  EXPECT_NE(run.out.find((out / "demo.gif").string()), std::string::npos) << run.out;
}

} // namespace
