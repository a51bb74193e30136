// Layered scenes through the tool: bad input is one line naming the file and
// the JSON path; a saved project renders the same bytes; names address layers
// on the command line; footage and blend modes reach the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_tool_runner.h"
#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/output/png_output.h"

namespace {

using ravelline_test::ReadWholeFile;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

// Appends the output directory scratch/out, "--video none" and "-q" to a copy of args. Frames then
// land as scratch/out/frame_NNNNN.png.
std::vector<std::string> Quiet(const ScratchDir& scratch, std::vector<std::string> args) {
  args.insert(args.end(), {"-o", (scratch / "out").string(), "--video", "none", "-q"});
  return args;
}

// Reads a written PNG and returns the pixel at column x of row y. There is no bounds check, so
// callers pass points inside the image.
PF_Pixel8 PixelAt(const std::filesystem::path& png, int x, int y) {
  const auto world = ravelline_render::ReadPng(png);
  return minihost::PixelRow8(world->View(), y)[x];
}

// name becomes the test-name suffix through the instantiation lambda, and PrintTo shows it in
// failure output.
struct BadLayers {
  const char* name;
  const char* scene;
  const char* expected; // the error line after "scene.json: "
};

// gtest uses this PrintTo overload to print a case, so a failure shows the case name instead of
// the struct's bytes.
void PrintTo(const BadLayers& bad, std::ostream* out) { *out << bad.name; }

// The cases cover layer types, keys that belong to another layer type, names and their uniqueness,
// parents (missing ones, missing ones further up the chain, cycles), precompositions that contain
// themselves, directly or through another, footage sources, in and out points, an empty layer
// list, and mixing "layer" with "layers". SourceNotAnImage points at scene.json itself, a file
// that exists but is not an image.
const BadLayers kBadLayers[] = {
    {"UnknownType", R"({"layers": [{"name": "a", "type": "shape"}]})", "layers[0].type: expected \"text\", \"solid\""},
    {"KeyOfAnotherType", R"({"layers": [{"name": "a", "type": "solid", "font": "DejaVu Sans"}]})",
     "layers[0].font: unknown key for a layer of type \"solid\""},
    {"MissingName", R"({"layers": [{"type": "null"}]})", "layers[0]: a layer needs a \"name\""},
    {"DuplicateName", R"({"layers": [{"name": "a", "type": "null"}, {"name": "a", "type": "null"}]})",
     "layers[1].name: the name \"a\" is taken by layers[0]"},
    {"MissingParent", R"({"layers": [{"name": "a", "type": "null", "parent": "b"}]})",
     "layers[0].parent: no layer of this composition is named \"b\""},
    {"MissingParentUpTheChain",
     R"({"layers": [{"name": "a", "type": "null", "parent": "b"}, {"name": "b", "type": "null", "parent": "c"}]})",
     "layers[1].parent: no layer of this composition is named \"c\""},
    {"ParentCycle",
     R"({"layers": [{"name": "a", "type": "null", "parent": "b"}, {"name": "b", "type": "null", "parent": "a"}]})",
     "layers[0].parent: the parents make a cycle: \"a\" -> \"b\" -> \"a\""},
    {"MissingComposition", R"({"layers": [{"name": "p", "type": "precomp", "composition": "x"}]})",
     "layers[0].composition: no composition is named \"x\""},
    {"PrecompositionContainsItself",
     R"({"layers": [{"name": "n", "type": "null"}],
         "compositions": {"x": {"layers": [{"name": "p", "type": "precomp", "composition": "x"}]}}})",
     "compositions.x.layers[0].composition: the compositions contain themselves"},
    {"PrecompositionCycleThroughAnother",
     R"({"layers": [{"name": "p", "type": "precomp", "composition": "x"}],
         "compositions": {"x": {"layers": [{"name": "q", "type": "precomp", "composition": "y"}]},
                          "y": {"layers": [{"name": "r", "type": "precomp", "composition": "x"}]}}})",
     "compositions.y.layers[0].composition: the compositions contain themselves: the main composition -> \"x\" -> "
     "\"y\" -> \"x\""},
    {"MissingSource", R"({"layers": [{"name": "plate", "type": "image", "source": "nothing-here.png"}]})",
     "layers[0].source: no such file"},
    {"SourceNotAnImage", R"({"layers": [{"name": "plate", "type": "image", "source": "scene.json"}]})",
     "layers[0].source: not a PNG or JPEG image"},
    {"OutBeforeIn", R"({"layers": [{"name": "a", "type": "null", "in_point": 2, "out_point": 1}]})",
     "layers[0].out_point: the out point 1 must come after the in point 2"},
    {"NoLayers", R"({"layers": []})", "layers: expected an array of 1 to 256 elements, got 0"},
    {"LayerBesideLayers", R"({"layer": {}, "layers": []})", "layer: unknown key"},
    {"CompositionsWithoutLayers", R"({"layer": {}, "compositions": {}})", "compositions: compositions go with"},
};

class SceneLayersBadInputTest : public ::testing::TestWithParam<BadLayers> {};

// A refused scene must exit with 2 and write exactly one stderr line, starting with the tool's
// name, the scene path and the expected message. No first frame may be written.
TEST_P(SceneLayersBadInputTest, IsOneLineNamingTheFileAndThePath) {
  ScratchDir scratch;
  const auto scene = scratch.Write("scene.json", GetParam().scene);
  const auto run = RunTool(Quiet(scratch, {scene.string()}), scratch);
  EXPECT_EQ(run.exit_code, 2) << run.err;
  // Exactly one newline means a single message line with no trace or second error after it.
  ASSERT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.rfind("ravelline-render: " + scene.string() + ": " + GetParam().expected, 0), 0u) << run.err;
  EXPECT_FALSE(std::filesystem::exists(scratch / "out" / "frame_00001.png"));
}

// Naming each instance after param.name keeps the test names readable, for example
// Cases/SceneLayersBadInputTest.IsOneLineNamingTheFileAndThePath/ParentCycle.
INSTANTIATE_TEST_SUITE_P(Cases, SceneLayersBadInputTest, ::testing::ValuesIn(kBadLayers),
                         [](const auto& info) { return std::string(info.param.name); });

// Two text layers with their own instances, a null parent, a solid, a
// precomposition at another rate with an instance inside, eased keys.
constexpr const char* kComposite = R"({
  "composition": {"width": 320, "height": 180, "frame_rate": 30, "duration": 1.0, "background": "#102030"},
  "layers": [
    {"name": "title", "text": "Hello", "font_size": 40, "parent": "rig", "position": [0, 0],
     "effects": [{"DELAY_FRAMES": 2, "IS_INIT": true, "FILL_COLOR": "#ffffff",
                  "OPACITY": {"keyframes": [[0, 0], [0.5, 100, "ease"]]}}]},
    {"name": "sub", "text": "there", "font_size": 24, "position": [160, 150], "in_point": 0.2,
     "effects": [{"DELAY_FRAMES": 1, "ORDER_MODIFIER": 2, "IS_INIT": true, "FILL_COLOR": "#ffcc00"}]},
    {"name": "rig", "type": "null", "position": {"keyframes": [[0, [60, 60], "ease"], [1, [200, 90]]]}},
    {"name": "inset", "type": "precomp", "composition": "small", "position": [250, 40], "blend_mode": "screen"},
    {"name": "bar", "type": "solid", "width": 300, "height": 6, "color": "#808080", "position": [160, 120],
     "opacity": 50}
  ],
  "compositions": {
    "small": {"width": 120, "height": 60, "frame_rate": 24, "duration": 1.0, "background": "transparent",
              "layers": [{"name": "word", "text": "in", "font_size": 30, "position": [60, 40],
                          "effects": [{"DELAY_FRAMES": 1, "IS_INIT": true, "FILL_COLOR": "#00ff88"}]}]}
  }
})";

// Renders 12 frames and saves the project, then renders again from the saved file and saves again.
// Frame 12 must match byte for byte. The second save must equal the first, so saving a loaded save
// changes nothing. The saved text must keep layers, compositions, the parent link, the blend mode,
// the effects and the eased keys.
TEST(SceneLayersTest, ASavedProjectRendersTheSameBytes) {
  ScratchDir scratch;
  const auto scene = scratch.Write("scene.json", kComposite);
  const auto first = RunTool({scene.string(), "-o", (scratch / "a").string(), "--video", "none", "-q", "--frames", "12",
                              "--save-project", (scratch / "saved.json").string()},
                             scratch);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const auto second = RunTool({(scratch / "saved.json").string(), "-o", (scratch / "b").string(), "--video", "none",
                               "-q", "--frames", "12", "--save-project", (scratch / "saved_again.json").string()},
                              scratch);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(ReadWholeFile(scratch / "a" / "frame_00012.png"), ReadWholeFile(scratch / "b" / "frame_00012.png"));
  EXPECT_EQ(ReadWholeFile(scratch / "saved.json"), ReadWholeFile(scratch / "saved_again.json"));
  const std::string saved = ReadWholeFile(scratch / "saved.json");
  for (const char* part : {"\"layers\"", "\"compositions\"", "\"parent\": \"rig\"", "\"blend_mode\": \"screen\"",
                           "\"effects\"", "\"ease\""}) {
    EXPECT_NE(saved.find(part), std::string::npos) << part;
  }
}

// The part before the dot picks the layer. The upper-case OPACITY is that layer's effect
// parameter, while the lower-case text and opacity are layer properties. In a layered scene a bare
// effect assignment is refused with exit 2 and a hint showing the NAME. form.
TEST(SceneLayersTest, NamesAddressLayersOnTheCommandLine) {
  ScratchDir scratch;
  const auto scene = scratch.Write("scene.json", kComposite);
  const auto saved = scratch / "saved.json";
  const auto run =
      RunTool(Quiet(scratch, {scene.string(), "--frames", "1", "--set", "sub.OPACITY=25", "--set", "title.text=2025",
                              "--set", "bar.opacity=75", "--save-project", saved.string()}),
              scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string text = ReadWholeFile(saved);
  // "2025" assigned to text must be saved as a JSON string, even though it looks like a number.
  EXPECT_NE(text.find("\"text\": \"2025\""), std::string::npos) << text; // text, not the number 2025
  EXPECT_NE(text.find("\"OPACITY\": 25"), std::string::npos);
  EXPECT_NE(text.find("\"opacity\": 75"), std::string::npos);

  const auto bare = RunTool(Quiet(scratch, {scene.string(), "--set", "OPACITY=25"}), scratch);
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_NE(bare.err.find("names the layer: NAME.OPACITY=VALUE"), std::string::npos) << bare.err;
}

// "--output layer:NAME" writes that layer's effect output. title and sub at frame 20 must give
// different files. sizes holds each PNG's bytes, not their sizes. An unknown layer name exits with
// 2.
TEST(SceneLayersTest, OutputOfANamedLayerIsThatLayersEffectOutput) {
  ScratchDir scratch;
  const auto scene = scratch.Write("scene.json", kComposite);
  std::vector<std::string> sizes;
  for (const char* output : {"layer:title", "layer:sub"}) {
    const auto dir = scratch / output;
    const auto run = RunTool(
        {scene.string(), "-o", dir.string(), "--video", "none", "-q", "--frames", "20", "--output", output}, scratch);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    sizes.push_back(ReadWholeFile(dir / "frame_00020.png"));
  }
  EXPECT_NE(sizes[0], sizes[1]);
  const auto unknown = RunTool(Quiet(scratch, {scene.string(), "--frames", "1", "--output", "layer:nobody"}), scratch);
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("no layer named \"nobody\""), std::string::npos) << unknown.err;
}

// The button is pressed only on the layer "blue". The search for blue's FILL_COLOR starts at
// blue's name. The red slice runs from red's name to blue's name, which assumes red is written
// before blue, as in the scene.
TEST(SceneLayersTest, TheDetectButtonOfANamedLayerTakesThatLayersColour) {
  ScratchDir scratch;
  const auto scene = scratch.Write("scene.json", R"({
    "composition": {"width": 200, "height": 100, "duration": 0.1},
    "layers": [
      {"name": "red", "text": "R", "fill_color": "#ff0000", "position": [50, 60], "effects": [{"IS_INIT": true}]},
      {"name": "blue", "text": "B", "fill_color": "#0000ff", "position": [150, 60], "effects": [{"IS_INIT": true}]}
    ]})");
  const auto saved = scratch / "saved.json";
  const auto run = RunTool(
      Quiet(scratch, {scene.string(), "--press-button", "blue.DETECT_FILL_COLOR", "--save-project", saved.string()}),
      scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string text = ReadWholeFile(saved);
  const size_t red = text.find("\"name\": \"red\"");
  const size_t blue = text.find("\"name\": \"blue\"");
  ASSERT_NE(blue, std::string::npos);
  // The blue layer's instance took blue; the red one kept the default colour.
  EXPECT_NE(text.find("\"FILL_COLOR\": \"#0000ff", blue), std::string::npos) << text;
  EXPECT_EQ(text.substr(red, blue - red).find("#0000ff"), std::string::npos) << text;
}

// A solid under a solid in each mode, at 50 % opacity: the values follow the
// mode's formula over an opaque bottom, mixed half and half with the bottom.
TEST(SceneLayersTest, BlendModesMixTheLayerWithWhatLiesBeneath) {
  // red is the expected channel value at the centre pixel.
  struct Mode {
    const char* name;
    int red; // top (200) at alpha 0.5 over an opaque bottom (100)
  };
  // Separable modes: bottom * (1 - 0.5) + 0.5 * B(bottom, top). normal: B = 200 -> 150; screen: B = 1 - (1 -
  // .784)(1 - .392) = .869 -> 221.6 -> 160.8; multiply: B = .784 * .392 = .3076 -> 78.4 -> 89.2. add sums the
  // premultiplied colours: 100 + 0.5 * 200 = 200.
  const Mode modes[] = {{"normal", 150}, {"add", 200}, {"screen", 161}, {"multiply", 89}};
  // Each mode gets its own scratch directory, so frames from one mode never stand in for
  // another's.
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    ScratchDir scratch;
    // top is listed first and is drawn over bottom. Both solids fill the 40 x 20 frame, centred at
    // (20, 10).
    const std::string scene = std::string(R"({"composition": {"width": 40, "height": 20, "duration": 0.1},
      "layers": [
        {"name": "top", "type": "solid", "width": 40, "height": 20, "color": [200, 200, 200], "position": [20, 10],
         "opacity": 50, "blend_mode": ")") +
                              mode.name + R"("},
        {"name": "bottom", "type": "solid", "width": 40, "height": 20, "color": [100, 100, 100], "position": [20, 10]}
      ]})";
    const auto path = scratch.Write("scene.json", scene);
    const auto run = RunTool(Quiet(scratch, {path.string()}), scratch);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The centre pixel lies inside both solids. The result is opaque because bottom is opaque.
    const PF_Pixel8 p = PixelAt(scratch / "out" / "frame_00001.png", 20, 10);
    // A tolerance of 1 allows the rounding shown above: 160.8 to 161 and 89.2 to 89.
    EXPECT_NEAR(p.red, mode.red, 1);
    EXPECT_EQ(p.alpha, 255);
  }
}

// Footage made here: a still, and a clip that is red for its first half
// second and blue after; a clip cut short fails mid-render with exit 1.
class SceneFootageTest : public ::testing::Test {
 protected:
  // Skips when ffmpeg is not on the PATH. Otherwise it makes a 32 x 16, 30-frame-a-second clip,
  // red for 0.5 s and then blue for 0.5 s, joined with concat and stored as FFV1, plus a one-frame
  // green PNG. A failed command fails SetUp through the ASSERT.
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string clip = (scratch / "clip.mkv").string();
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i color=c=red:s=32x16:r=30:d=0.5 -f lavfi -i color=c=blue:s=32x16:r=30:d=0.5 "
        "-filter_complex concat=n=2:v=1 -c:v ffv1 '" +
        clip + "' && ffmpeg -v error -y -f lavfi -i color=c=0x00ff00:s=32x16 -frames:v 1 '" +
        (scratch / "green.png").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }

  ScratchDir scratch;
};

// Taking frame n at (n - 1) / 30 s, frames 1 and 15 (up to about 0.467 s) fall in the red half,
// and frames 16 and 30 (from 0.5 s) fall in the blue half. The still at column 48 is green in
// every frame. The video check allows 12 levels, the still 2.
TEST_F(SceneFootageTest, ImageAndVideoLayersShowTheirFramesAtTheLayersTime) {
  const auto scene = scratch.Write("scene.json", R"({
    "composition": {"width": 64, "height": 16, "frame_rate": 30, "duration": 1.0},
    "layers": [
      {"name": "clip", "type": "video", "source": "clip.mkv", "position": [16, 8]},
      {"name": "still", "type": "image", "source": "green.png", "position": [48, 8]}
    ]})");
  const auto run = RunTool({scene.string(), "-o", (scratch / "out").string(), "--video", "none", "-q"}, scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const auto& [frame, red, blue] :
       {std::tuple{1, 255, 0}, std::tuple{15, 255, 0}, std::tuple{16, 0, 255}, std::tuple{30, 0, 255}}) {
    SCOPED_TRACE(frame);
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%05d.png", frame);
    const PF_Pixel8 video = PixelAt(scratch / "out" / name, 16, 8);
    EXPECT_NEAR(video.red, red, 12);
    EXPECT_NEAR(video.blue, blue, 12);
    EXPECT_NEAR(PixelAt(scratch / "out" / name, 48, 8).green, 255, 2);
  }
}

// Cutting the file to two-thirds of its size leaves a clip that may fail only partway through. If
// the tool refuses it at load with exit 2, the test skips. Otherwise the render must end with exit
// 1 and a single stderr line, frame 30 must be missing, and every file left in out must be a .png.
// "--jobs 1" keeps the rendering on one worker.
TEST_F(SceneFootageTest, AVideoThatStopsDecodingEndsTheRenderWithExitOne) {
  const auto clip = scratch / "clip.mkv";
  std::filesystem::resize_file(clip, std::filesystem::file_size(clip) * 2 / 3);
  const auto scene = scratch.Write("scene.json", R"({
    "composition": {"width": 32, "height": 16, "frame_rate": 30, "duration": 1.0},
    "layers": [{"name": "clip", "type": "video", "source": "clip.mkv", "position": [16, 8]}]})");
  const auto run =
      RunTool({scene.string(), "-o", (scratch / "out").string(), "--video", "none", "-q", "--jobs", "1"}, scratch);
  if (run.exit_code == 2) GTEST_SKIP() << "the cut clip is refused when the scene loads: " << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(std::filesystem::exists(scratch / "out" / "frame_00030.png"));
  for (const auto& entry : std::filesystem::directory_iterator(scratch / "out")) {
    EXPECT_EQ(entry.path().extension(), ".png") << entry.path(); // no half-written file under another name
  }
}

} // namespace
