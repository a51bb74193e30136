// What the tool says about the effect's fill colour: FILL_COLOR, the IS_INIT
// latch that keeps it, and the layer's own fill_color, which shows only
// through the effect's detection. A keyframed FILL_COLOR that a detection
// would replace is an error (exit 2); a colour asked for that will not show
// is a warning (exit 0); each is one line saying what to change.
#include <gtest/gtest.h>

#include <sstream>

#include "cli_tool_runner.h"
#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/output/png_output.h"

namespace {

using ravelline_test::FrameName;
using ravelline_test::ReadWholeFile;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

// A red text layer, one frame.
constexpr const char* kComposition =
    R"("composition": {"width": 160, "height": 80, "frame_rate": 10, "duration": 0.1})";
// The text is red through fill_color. The FILL_COLOR cases test whether that colour still shows
// once the effect has its own FILL_COLOR.
constexpr const char* kRedLayer =
    R"("layer": {"text": "Hi", "font_size": 40, "position": [80, 55], "fill_color": "#ff0000"})";
// Two keyframes, so FILL_COLOR varies over time. The cases below expect a detection that would
// replace it to refuse it with error 1.
constexpr const char* kKeyframedFill = R"({"keyframes": [[0, "#00ff00"], [1, "#0000ff"]]})";

// A scene with a single layer and a single effect. `effect` must be a JSON object, because it is
// pasted in as the value of "effect".
std::string SingleScene(const std::string& effect) {
  return "{" + std::string(kComposition) + ", " + kRedLayer + ", \"effect\": " + effect + "}";
}

// The same red text, but as layers[0] named "title" with `effect` as its only entry in effects.
// This is why the expected paths read layers[0].effects[0], and why --set addresses the layer as
// title.
std::string LayeredScene(const std::string& effect) {
  return "{" + std::string(kComposition) +
         R"(, "layers": [{"name": "title", "text": "Hi", "font_size": 40, "position": [80, 55],
                         "fill_color": "#ff0000", "effects": [)" +
         effect + "]}]}";
}

// The lines of the tool's own messages (not the progress lines).
std::vector<std::string> Messages(const std::string& err) {
  // Keeps only lines that begin with the tool's prefix. These runs leave out -q, and any progress
  // lines on standard error would otherwise be counted as messages.
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ravelline-render: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

struct FillColorCase {
  const char* name;
  std::string scene;
  std::vector<std::string> arguments;
  int exit_code;
  std::vector<std::string> expected; // parts of the one message line; none: no message at all
};

void PrintTo(const FillColorCase& c, std::ostream* out) { *out << c.name; }

// FILL_COLOR is set to the layer's own red, and IS_INIT true keeps it. The claim test also renders
// this scene as the frame that other layer colours must match.
const std::string kKept = SingleScene(R"({"FILL_COLOR": "#ff0000", "IS_INIT": true})");

// Errors expect exit 2 and no frame. Warnings and notes expect exit 0, a frame, and one line. The
// last group expects exit 0 and no message line at all.
const FillColorCase kCases[] = {
    // Errors: the host sets no value on a keyframed parameter, so nothing renders.
    {"KeyframedFillColourAtTheFirstUpdate",
     SingleScene(std::string(R"({"FILL_COLOR": )") + kKeyframedFill + "}"),
     {},
     2,
     {"ravelline-render: {dir}/scene.json: effect.FILL_COLOR: the parameter UI update failed with error 1: "
      "FILL_COLOR has keyframes",
      "set IS_INIT to true to keep the keyframes, or give FILL_COLOR one value"}},
    {"KeyframedFillColourTypedWithSet",
     SingleScene("{}"),
     {"--set", std::string("FILL_COLOR=") + kKeyframedFill},
     2,
     {"ravelline-render: --set \"FILL_COLOR=", ": effect.FILL_COLOR: the parameter UI update failed with error 1"}},
    {"KeyframedFillColourInALayer",
     LayeredScene(std::string(R"({"FILL_COLOR": )") + kKeyframedFill + "}"),
     {},
     2,
     {"{dir}/scene.json: layers[0].effects[0].FILL_COLOR: the parameter UI update of layers[0].effects[0] failed "
      "with error 1",
      "set IS_INIT to true"}},
    {"KeyframedFillColourPressed",
     SingleScene(std::string(R"({"IS_INIT": true, "FILL_COLOR": )") + kKeyframedFill + "}"),
     {"--press-button", "DETECT_FILL_COLOR"},
     2,
     {"the press of DETECT_FILL_COLOR failed with error 1: FILL_COLOR has keyframes ({dir}/scene.json: "
      "effect.FILL_COLOR)",
      "give FILL_COLOR one value to detect it, or leave the button unpressed"}},
    // Warnings: the scene renders as its values say, but not in the colour asked for.
    {"IsInitOnWithoutFillColour",
     SingleScene("{}"),
     {"--set", "IS_INIT=on"},
     0,
     {"ravelline-render: warning: --set IS_INIT=on: effect.IS_INIT: IS_INIT is on and FILL_COLOR is not given",
      "draws the text in FILL_COLOR's #ffffff, not in the layer's #ff0000; give FILL_COLOR #ff0000 as well, or leave "
      "IS_INIT off"}},
    {"IsInitOnInTheSceneWithoutFillColour",
     SingleScene(R"({"IS_INIT": true})"),
     {},
     0,
     {"warning: {dir}/scene.json: effect.IS_INIT: IS_INIT is on and FILL_COLOR is not given"}},
    {"IsInitOnInALayer",
     LayeredScene("{}"),
     {"--set", "title.IS_INIT=on"},
     0,
     {"warning: --set title.IS_INIT=on: layers[0].effects[0].IS_INIT: IS_INIT is on"}},
    {"LayerFillColourWhileFillColourGoverns",
     kKept,
     {"--set", "layer.fill_color=#00ff00"},
     0,
     {"ravelline-render: warning: --set layer.fill_color=#00ff00: layer.fill_color: the effect draws the text in its "
      "FILL_COLOR #ff0000",
      "set FILL_COLOR to #00ff00 instead, or IS_INIT to false"}},
    {"LayerFillColourInALayerWhileFillColourGoverns",
     LayeredScene(R"({"FILL_COLOR": "#ff0000", "IS_INIT": true})"),
     {"--set", "title.fill_color=#00ff00"},
     0,
     {"warning: --set title.fill_color=#00ff00: layers[0].fill_color: the effect draws the text in its FILL_COLOR"}},
    {"FillColourReplacedByTheDetection",
     SingleScene(R"({"FILL_COLOR": "#00ff00"})"),
     {},
     0,
     {"ravelline-render: note: {dir}/scene.json: effect.FILL_COLOR: IS_INIT is off, so the effect's first UI update "
      "replaces FILL_COLOR"}},
    // Nothing to say: the colour asked for is the one drawn.
    {"IsInitOnOverAWhiteLayer", "{" + std::string(kComposition) + "}", {"--set", "IS_INIT=on"}, 0, {}},
    {"IsInitOnThenPressed", SingleScene("{}"), {"--set", "IS_INIT=on", "--press-button", "DETECT_FILL_COLOR"}, 0, {}},
    {"IsInitOnWithAutomaticDetection",
     SingleScene("{}"),
     {"--set", "IS_INIT=on", "--set", "AUTO_DETECT_FILL=on"},
     0,
     {}},
    {"LayerFillColourWhileDetecting", SingleScene("{}"), {"--set", "layer.fill_color=#00ff00"}, 0, {}},
    {"LayerFillColourAsFillColour", kKept, {"--set", "layer.fill_color=#ff0000"}, 0, {}},
    {"LayerFillColourThenPressed",
     kKept,
     {"--set", "layer.fill_color=#00ff00", "--press-button", "DETECT_FILL_COLOR"},
     0,
     {}},
};

// Replaces only the first "{dir}". Each expected piece in kCases contains at most one.
std::string WithDir(std::string text, const ScratchDir& scratch) {
  if (const size_t at = text.find("{dir}"); at != std::string::npos) text.replace(at, 5, scratch.path().string());
  return text;
}

class CliFillColorMessageTest : public ::testing::TestWithParam<FillColorCase> {};

// Runs the scene with the case's options and compares the exit code. It then requires either no
// message at all or exactly one message containing every piece. Finally it checks that frame 1 was
// written exactly when the run succeeded.
TEST_P(CliFillColorMessageTest, SaysWhatHappenedAndWhatToChangeInOneLine) {
  const FillColorCase& c = GetParam();
  ScratchDir scratch;
  std::vector<std::string> args{scratch.Write("scene.json", c.scene).string()};
  args.insert(args.end(), c.arguments.begin(), c.arguments.end());
  // -q is not passed, so warnings and notes can be seen alongside progress output. Messages()
  // separates them.
  args.insert(args.end(), {"-o", (scratch / "out").string(), "--video", "none"});
  const auto run = RunTool(args, scratch);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  const std::vector<std::string> messages = Messages(run.err);
  if (c.expected.empty()) {
    EXPECT_TRUE(messages.empty()) << run.err;
    return;
  }
  ASSERT_EQ(messages.size(), 1u) << run.err;
  for (const std::string& part : c.expected)
    EXPECT_NE(messages[0].find(WithDir(part, scratch)), std::string::npos) << part << "\n" << messages[0];
  // Errors stop the run before anything renders, while warnings and notes still render. So frame 1
  // exists exactly when the exit code is 0.
  EXPECT_EQ(std::filesystem::exists(scratch / "out" / FrameName(1)), c.exit_code == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliFillColorMessageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the warnings claim: with IS_INIT on and FILL_COLOR given, the layer's
// own colour does not reach the frame; with IS_INIT on and no FILL_COLOR, the
// red layer's text is drawn white.
TEST(CliFillColorClaimTest, TheWarnedColoursAreTheOnesDrawn) {
  ScratchDir scratch;
  const auto kept_scene = scratch.Write("kept.json", kKept);
  const auto red_scene = scratch.Write("red.json", SingleScene("{}"));
  // Renders one frame into scratch/dir, with kKept as the scene unless another is given. It
  // expects exit 0 and returns the PNG file's bytes, so two renders can be compared byte for byte.
  const auto render = [&](const std::string& dir, std::vector<std::string> extra,
                          const std::filesystem::path& scene = {}) {
    std::vector<std::string> args{
        (scene.empty() ? kept_scene : scene).string(), "-o", (scratch / dir).string(), "--video", "none", "-q"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunTool(args, scratch).exit_code, 0) << dir;
    return ReadWholeFile(scratch / dir / FrameName(1));
  };
  const std::string kept = render("kept", {});
  ASSERT_FALSE(kept.empty());
  // With IS_INIT on and FILL_COLOR given, a green layer colour still gives a frame identical to
  // the kept red one. The layer colour does not reach the frame.
  EXPECT_EQ(render("green", {"--set", "layer.fill_color=#00ff00"}), kept);
  // Pressing DETECT_FILL_COLOR lets the green layer colour take effect, so this frame must differ
  // from the kept one.
  EXPECT_NE(render("detected", {"--set", "layer.fill_color=#00ff00", "--press-button", "DETECT_FILL_COLOR"}), kept);

  // The red layer with IS_INIT on and no FILL_COLOR is the case the warning says draws white.
  render("white", {"--set", "IS_INIT=on"}, red_scene);
  const auto image = ravelline_render::ReadPng(scratch / "white" / FrameName(1));
  ASSERT_TRUE(image);
  const PF_EffectWorld view = image->View();
  // Counts near-white pixels, with all channels above 200, and strong-red pixels, with red above
  // 200 and green and blue below 60. The text must show some white and no red.
  long white = 0, red = 0;
  for (A_long y = 0; y < view.height; ++y) {
    for (A_long x = 0; x < view.width; ++x) {
      const PF_Pixel8& p = minihost::PixelRow8(view, y)[x];
      white += p.red > 200 && p.green > 200 && p.blue > 200;
      red += p.red > 200 && p.green < 60 && p.blue < 60;
    }
  }
  // More than 50 white pixels means the 40-point text itself was drawn white, beyond a few stray
  // pixels.
  EXPECT_GT(white, 50);
  EXPECT_EQ(red, 0);
}

} // namespace
