// Bad input ends the tool with exit code 2 and one line naming what is wrong;
// a module command that fails ends it with exit code 1 and the module's message.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_tool_runner.h"

namespace {

using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

// One row of the table below: the scene text, the options that follow it, and the pieces the
// single error line must contain, in any order.
struct BadInput {
  // Also becomes the test's name through the generator given to INSTANTIATE_TEST_SUITE_P, so it
  // must be unique and made only of letters, digits and underscores.
  const char* name;
  const char* scene;                  // written to scene.json and passed first; null: no scene file
  std::vector<std::string> arguments; // after the scene
  // Each piece is found with std::string::find, so a piece that ends in "\n" also pins where the
  // line ends, as KeyGivenTwice and ModuleMissing do.
  std::vector<std::string> expected;  // parts of the error line
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing parameter by
// its name instead of dumping the struct's bytes.
void PrintTo(const BadInput& bad, std::ostream* out) { *out << bad.name; }

// 200 '[' followed by 200 ']' nests an array 200 deep under "layer", which DeepNesting expects the
// parser to refuse. It must be defined above kBadInputs, because that table keeps
// kDeepScene.c_str(), and namespace-scope objects in one translation unit are built in the order
// they are defined.
const std::string kDeepScene = "{\"layer\": " + std::string(200, '[') + std::string(200, ']') + "}";

// A case whose scene is null passes no scene file. Anything such a case relies on, such as the 90
// frames named by FramesPastTheEnd, comes from what the tool uses when no scene file is given.
const BadInput kBadInputs[] = {
    {"InvalidJson", "{\n  \"layer\": {\"text\": \"x\"\n  \"font\": 3}\n}", {}, {"scene.json:3:", "invalid JSON"}},
    {"EmptyFile", "", {}, {"scene.json:1:1", "invalid JSON"}},
    {"NotAnObject", "[1, 2]", {}, {"scene.json", "expected a JSON object"}},
    {"DeepNesting", kDeepScene.c_str(), {}, {"nest deeper than"}},
    {"UnknownTopKey", R"({"comp": {}})", {}, {"scene.json: comp: unknown key"}},
    {"KeyGivenTwice",
     R"({"layers": [{"name": "a", "text": "x"}, {"name": "b", "font": "DejaVu Sans", "font": "Symbola"}]})",
     {},
     {"scene.json: layers[1].font: the key is given twice in its object; give each key once\n"}},
    {"UnknownLayerKey", R"({"layer": {"colour": "#fff"}})", {}, {"layer.colour: unknown key"}},
    {"WrongType", R"({"composition": {"width": "wide"}})", {}, {"composition.width: expected a whole number"}},
    {"SizeOutOfRange", R"({"composition": {"height": 20000}})", {}, {"composition.height", "from 1 to 16384"}},
    {"SolidSizeOutOfRange", R"({"layer": {"type": "solid", "width": 0}})", {}, {"layer.width", "from 1 to 16384"}},
    {"TextKeyOnSolid", R"({"layer": {"type": "solid", "text": "x"}})", {}, {"layer.text: unknown key"}},
    {"TimeBaseDisagrees",
     R"({"composition": {"frame_rate": 25, "time_base": {"ticks_per_second": 30, "ticks_per_frame": 1}}})",
     {},
     {"scene.json: composition.frame_rate: 25 frames per second disagrees with time_base"}},
    {"BadColour", R"({"layer": {"fill_color": "#12345"}})", {}, {"layer.fill_color: expected a colour"}},
    {"MissingFont", R"({"layer": {"font": "No Such Family Anywhere"}})", {}, {"layer.font", "No Such Family Anywhere"}},
    {"KeyframesOutOfOrder",
     R"({"layer": {"position": {"keyframes": [[1, [0, 0]], [0.5, [1, 1]]]}}})",
     {},
     {"layer.position.keyframes[1][0]: keyframe times must increase"}},
    {"SliderOutOfRange", R"({"effect": {"DELAY_FRAMES": 80}})", {}, {"effect.DELAY_FRAMES: 80", "from 0 to 50"}},
    {"KeyframedSliderOutOfRange",
     R"({"effect": {"OPACITY": {"keyframes": [[0, 0], [1, 101]]}}})",
     {},
     {"effect.OPACITY.keyframes[1][1]: 101", "from 0 to 100 percent"}},
    {"PopupOutOfRange", R"({"effect": {"ORDER_MODIFIER": 7}})", {}, {"effect.ORDER_MODIFIER: 7", "from 1 to 6"}},
    {"CheckboxNotBoolean", R"({"effect": {"SHOW_GUIDE": 1}})", {}, {"effect.SHOW_GUIDE: expected true or false"}},
    {"UnknownParameter", R"({"effect": {"WOBBLE": 1}})", {}, {"effect.WOBBLE: unknown effect parameter"}},
    {"ButtonValue", R"({"effect": {"DETECT_FILL_COLOR": true}})", {}, {"effect.DETECT_FILL_COLOR: is a button"}},
    {"LatchKeyframed",
     R"({"effect": {"IS_INIT": {"keyframes": [[0, true]]}}})",
     {},
     {"effect.IS_INIT: this value cannot vary over time"}},
    {"FramesPastTheEnd", nullptr, {"--frames", "88-91"}, {"--frames 88-91", "has 90 frames"}},
    {"FramesMalformed", nullptr, {"--frames", "ten"}, {"--frames ten", "expected a frame number"}},
    {"FramesFromZero", nullptr, {"--frames", "0-3"}, {"--frames 0-3"}},
    {"SetOutOfRange", nullptr, {"--set", "OPACITY=150"}, {"--set OPACITY=150: effect.OPACITY: 150"}},
    {"SetWithoutValue", nullptr, {"--set", "OPACITY"}, {"--set OPACITY: expected ID=VALUE"}},
    {"SetThroughAValue", nullptr, {"--set", "layer.text.size=3"}, {"layer.text is", "not an object"}},
    {"DownsampleZero", nullptr, {"--downsample", "0"}, {"--downsample 0"}},
    {"JobsZero", nullptr, {"--jobs", "0"}, {"--jobs 0: expected a whole number from 1 to 64"}},
    {"JobsNotANumber", nullptr, {"--jobs", "all"}, {"--jobs"}},
    {"NothingToWrite", nullptr, {"--frames-out", "none"}, {"there is nothing to write"}}, // with --video none
    {"FramesOutUnknown", nullptr, {"--frames-out", "jpeg"}, {"--frames-out"}},
    {"VideoUnknown", nullptr, {"--video", "avi"}, {"--video"}},
    {"SetCheckboxWord",
     nullptr,
     {"--set", "SHOW_GUIDE=maybe"},
     {"--set SHOW_GUIDE=maybe: effect.SHOW_GUIDE: expected true or false, 1 or 0, on or off"}},
    {"PressNotAButton", nullptr, {"--press-button", "OPACITY", "--frames", "1"}, {"not a button"}},
    {"UnknownOption", nullptr, {"--wobble"}, {"--wobble (see --help)"}},
    // What was probably meant.
    {"UnknownOptionNearAKnownOne", nullptr, {"--frame", "3"}, {"--frame (did you mean --frames?)"}},
    {"UnknownOptionsNearKnownOnes",
     nullptr,
     {"--vidoe=gif", "--downsmaple", "2"},
     {"(--vidoe: did you mean --video?; --downsmaple: did you mean --downsample?)"}},
    {"SetNoSuchLayer",
     R"({"layers": [{"name": "name"}, {"name": "title"}, {"name": "bar", "type": "solid"}]})",
     {"--set", "titel.text=Hi"},
     {"ravelline-render: --set titel.text=Hi: no layer is named \"titel\" (layers: name, title, bar); did you mean "
      "\"title\"?\n"}},
    {"SetThroughAMisspeltTopKey",
     nullptr,
     {"--set", "layr.text=Hi"},
     {"--set layr.text=Hi: layr: unknown key; did you mean layer? (expected one of:"}},
    {"SetUnknownParameterNearAKnownOne",
     nullptr,
     {"--set", "OPACTY=3"},
     {"--set OPACTY=3: effect.OPACTY: unknown effect parameter; did you mean OPACITY?"}},
    {"SetAMisspeltParameterOfALayer",
     R"({"layers": [{"name": "local", "text": "x"}]})",
     {"--set", "local.DELAY_FRAME=2"},
     {"--set local.DELAY_FRAME=2: layers[0].DELAY_FRAME: unknown key for a layer of type \"text\"; did you mean "
      "DELAY_FRAMES?\n"}},
    {"PopupNameNearAChoice",
     R"({"effect": {"ORDER_MODIFIER": "randon"}})",
     {},
     {"effect.ORDER_MODIFIER: expected none, reverse, random,", "got the string \"randon\"; did you mean random?\n"}},
    {"FontNearAnInstalledFamily",
     R"({"layer": {"font": "DejaVu Sanz"}})",
     {},
     {"layer.font: font \"DejaVu Sanz\" not found; the closest installed family: \"DejaVu Sans\"\n"}},
    {"LayerKeyNearAKnownOne",
     R"({"layer": {"font_sise": 3}})",
     {},
     {"layer.font_sise: unknown key for a layer of type "
      "\"text\"; did you mean font_size?"}},
    {"MissingSceneFile", nullptr, {"no-such-scene.json"}, {"no-such-scene.json: cannot open the scene file"}},
    {"ModuleMissing",
     nullptr,
     {"--module", "/no/such/Ravelline.so"},
     {"--module /no/such/Ravelline.so: cannot load the module: no such file\n"}},
    {"ModuleIsADirectory", nullptr, {"--module", "/"}, {"--module /: cannot load the module: it is a directory"}},
    // Found only once the module has the scene: still before anything is made.
    {"PressUnknownButton",
     nullptr,
     {"--press-button", "NO_SUCH_BUTTON"},
     {"--press-button NO_SUCH_BUTTON: the module declares no parameter of that name"}},
    {"KeyframedFillColor",
     R"({"effect": {"FILL_COLOR": {"keyframes": [[0, "#ff0000"], [1, "#00ff00"]]}}})",
     {},
     {"scene.json: effect.FILL_COLOR: the parameter UI update failed", "FILL_COLOR has keyframes"}},
    {"ProjectFileUnwritable",
     nullptr,
     {"--save-project", "/proc/no-such-dir/saved.json"},
     {"--save-project /proc/no-such-dir/saved.json: cannot write the project file"}},
    {"CleanWithData",
     nullptr,
     {"--clean", "--data", "rows.csv"},
     {"--clean is for a render of one scene, without --data or --farm"}},
    {"FrameTooLargeForTheEncoder",
     R"({"composition": {"width": 16384, "height": 16384}})",
     {"--video", "mp4"},
     {"cannot write the mp4 video: its frames would be 16384 x 16384 pixels", "--downsample 2 makes them fit"}},
};

// Empty on purpose: TestWithParam supplies GetParam(), and each row of kBadInputs becomes one
// instance of this test.
class CliBadInputTest : public ::testing::TestWithParam<BadInput> {};

// Builds the command line as scene file, then the case's options, then the output options. It runs
// the tool once and checks the exit code, that standard error holds exactly one prefixed line
// containing every expected piece, and that nothing was created.
TEST_P(CliBadInputTest, ExitsWithCodeTwoAndOneLineSayingWhatIsWrong) {
  const BadInput& bad = GetParam();
  ScratchDir scratch;
  std::vector<std::string> args;
  // The scene file goes first, as BadInput::scene says. MissingSceneFile instead puts a path that
  // does not exist in its arguments.
  if (bad.scene != nullptr) args.push_back(scratch.Write("scene.json", bad.scene).string());
  args.insert(args.end(), bad.arguments.begin(), bad.arguments.end());
  // The output goes under the scratch directory, so the checks at the end see only what this run
  // made. -q is passed because the newline count below leaves room for nothing but the error line.
  args.insert(args.end(), {"-o", (scratch / "out").string(), "-q"});
  // --video none is added unless the case chooses --video itself, as FrameTooLargeForTheEncoder
  // (mp4) and VideoUnknown (avi) do. NothingToWrite depends on this default, combined with its own
  // --frames-out none.
  if (std::find(args.begin(), args.end(), "--video") == args.end()) args.insert(args.end(), {"--video", "none"});
  const auto run = RunTool(args, scratch);
  EXPECT_EQ(run.exit_code, 2) << run.err;
  // This is an ASSERT because the remaining checks assume a single line. Exactly one '\n' means
  // the error line plus its ending, so a message with no final newline would count zero and fail
  // here.
  ASSERT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // rfind with start 0 can only match at position 0, which makes it a starts-with test for the
  // tool's prefix.
  EXPECT_EQ(run.err.rfind("ravelline-render: ", 0), 0u) << run.err;
  // Pieces are checked independently, so their order within the line is not tested.
  for (const std::string& part : bad.expected) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
  // Bad input creates nothing: no output folder, no project file.
  EXPECT_FALSE(std::filesystem::exists(scratch / "out"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "saved.json"));
}

// The lambda names each instance after its row, so a failure reads as, for example,
// Cases/CliBadInputTest.ExitsWithCodeTwoAndOneLineSayingWhatIsWrong/InvalidJson.
INSTANTIATE_TEST_SUITE_P(Cases, CliBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The module built for the tests, from RAVELLINE_MODULE_PATH, is copied into the scratch directory
// beside a Ravelline.pipl holding nonsense. A broken property list counts as bad input (exit 2),
// not as a module failure (exit 1).
TEST(CliModuleFileTest, AModuleWithAWrongPropertyListIsBadInput) {
  ScratchDir scratch;
  // The copy lets each test put its own property list, or none at all, next to the module without
  // touching the built one.
  std::filesystem::copy_file(RAVELLINE_MODULE_PATH, scratch / "Ravelline.so");
  scratch.Write("Ravelline.pipl", "not a property list");
  const auto run = RunTool({"--module", (scratch / "Ravelline.so").string(), "-q"}, scratch);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("cannot load the module"), std::string::npos) << run.err;
}

// With no Ravelline.pipl beside the copy, the message must give the full path the tool tried. That
// path is the module's own directory and stem with the .pipl extension.
TEST(CliModuleFileTest, AModuleWithoutItsPropertyListNamesTheMissingList) {
  ScratchDir scratch;
  std::filesystem::copy_file(RAVELLINE_MODULE_PATH, scratch / "Ravelline.so");
  const auto run = RunTool({"--module", (scratch / "Ravelline.so").string(), "-q"}, scratch);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("cannot load the module: cannot read " + (scratch / "Ravelline.pipl").string()),
            std::string::npos)
      << run.err;
}

// A case in which the module itself reports an error. Unlike BadInput, the expected text is the
// whole line: it lacks only the "ravelline-render: " prefix and the final newline, which the test
// adds.
struct ModuleFailure {
  const char* name;
  // The scene carries a "host" object that tells the test host which suite to withhold or which
  // call to fail, and with what code.
  const char* scene;
  std::string expected;
};

void PrintTo(const ModuleFailure& failure, std::ostream* out) { *out << failure.name; }

// The host's fault plan makes a host service fail, as a real host's can.
const ModuleFailure kModuleFailures[] = {
    {"SuiteMissingInRender",
     R"({"composition": {"width": 160, "height": 90, "duration": 0.1},
         "layer": {"text": "ab", "font_size": 30, "position": [80, 50]},
         "effect": {"STROKE_WIDTH": 2},
         "host": {"missing_suites": [{"name": "PF World Suite", "version": 2}]}})",
     "the render of frame 1 failed with error 13: Not able to acquire AEFX Suite."},
    {"CallFailsInUiUpdate",
     R"({"composition": {"width": 160, "height": 90, "duration": 0.1},
         "host": {"failing_calls": [{"call": "AEGP_GetNewEffectForEffect", "code": 4}]}})",
     "the parameter UI update failed with error 4"},
};

class CliModuleFailureTest : public ::testing::TestWithParam<ModuleFailure> {};

// No --frames is given, so the whole 0.1-second composition is rendered. SuiteMissingInRender then
// fails at frame 1, while CallFailsInUiUpdate fails earlier, at the parameter UI update.
TEST_P(CliModuleFailureTest, ExitsWithCodeOneAndTheModulesCodeAndMessage) {
  ScratchDir scratch;
  const auto scene = scratch.Write("scene.json", GetParam().scene);
  const auto run = RunTool({scene.string(), "-o", (scratch / "out").string(), "--video", "none", "-q"}, scratch);
  EXPECT_EQ(run.exit_code, 1);
  // An exact comparison: with -q, standard error must hold this one line and nothing else.
  EXPECT_EQ(run.err, "ravelline-render: " + GetParam().expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, CliModuleFailureTest, ::testing::ValuesIn(kModuleFailures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
