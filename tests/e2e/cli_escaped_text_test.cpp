// Whatever a user types into a file name, an option or a scene, the error
// stays one line: the text it echoes is escaped as the scene's JSON paths
// are (a line break is written \n), and plain text reads as typed. Lines
// that repeat a typed name without quoting it (the "wrote" lines) are escaped
// by the writer every line goes through.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_tool_runner.h"

namespace {

using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

struct EchoCase {
  const char* name;
  // The list is flat: even indexes are file names and odd indexes their contents. If the count is
  // odd, the last name is skipped, because the loop needs both halves of a pair.
  std::vector<std::string> files;     // name, text: written to the scratch directory first
  std::vector<std::string> arguments; // "{dir}" stands for the scratch directory
  // The test checks only a prefix, but it also requires the single '\n' to be the last byte. So an
  // expected value that ends in \n must equal the whole output.
  std::string expected;               // the line after "ravelline-render: ", whole when it ends in \n
  // 2 is the tool's exit code for bad input. Only the "wrote" case expects 0, because there the
  // run succeeds.
  int exit_code = 2;
  bool on_stdout = false; // the line is the first of standard output, and is not preceded by "ravelline-render: "
};

void PrintTo(const EchoCase& c, std::ostream* out) { *out << c.name; }

const EchoCase kEchoCases[] = {
    {"SceneFileNameWithALineBreak",
     {},
     {"{dir}/no\nsuch.json"},
     "\"{dir}/no\\nsuch.json\": cannot open the scene file\n"},
    {"SceneFileNameThatIsNotUtf8",
     {},
     {"{dir}/caf\xe9.json"},
     "\"{dir}/caf\xef\xbf\xbd.json\": cannot open the scene file\n"},
    {"SceneFileNameWithATabAndABadValue",
     {"bad\tscene.json", R"({"composition": {"width": 0}})"},
     {"{dir}/bad\tscene.json"},
     "\"{dir}/bad\\tscene.json\": composition.width: 0 is outside the valid range from 1 to 16384\n"},
    {"SceneFileNameWithACarriageReturnAndBadJson",
     {"bad\rscene.json", "{"},
     {"{dir}/bad\rscene.json"},
     "\"{dir}/bad\\rscene.json\":1:"},
    {"SetKeyWithALineBreak",
     {},
     {"--set", "OPA\nCITY=3"},
     "--set \"OPA\\nCITY=3\": effect[\"OPA\\nCITY\"]: unknown effect parameter; did you mean OPACITY? "
     "(ravelline-render --describe lists them)\n"},
    {"SetValueWithALineBreak",
     {},
     {"--set", "OPACITY=5\n0"},
     "--set \"OPACITY=5\\n0\": effect.OPACITY: expected a number from 0 to 100 percent, got the string \"5\\n0\"\n"},
    {"SetThroughAKeyWithALineBreak",
     {},
     {"--set", "layer.a\nb=1", "--set", "layer.a\nb.c=2"},
     "--set \"layer.a\\nb.c=2\": layer[\"a\\nb\"] is 1, not an object with keys\n"},
    {"FontNameWithALineBreak",
     {},
     {"--set", "layer.font=No\nSuch"},
     "--set \"layer.font=No\\nSuch\": layer.font: font \"No\\nSuch\" not found\n"},
    {"FontNameWithAnEscapeInTheScene",
     {"scene.json", R"({"layer": {"font": "No\u001bSuch"}})"},
     {"{dir}/scene.json"},
     "{dir}/scene.json: layer.font: font \"No\\u001bSuch\" not found\n"},
    {"FontFileWithADelete",
     {},
     {"--set", "layer.font=/no/such\x7f/font.ttf"},
     "--set \"layer.font=/no/such\\u007f/font.ttf\": layer.font: font file \"/no/such\\u007f/font.ttf\" not found\n"},
    {"PopupGivenANameWithALineBreak",
     {},
     {"--set", "ORDER_MODIFIER=Random\nOrder"},
     "--set \"ORDER_MODIFIER=Random\\nOrder\": effect.ORDER_MODIFIER: expected none, reverse, random, increment, "
     "inside-out or outside-in (or 1 to 6, or 无, 反转, 随机, 增量, 由内而外, 由外而内), got the string "
     "\"Random\\nOrder\"\n"},
    {"FramesWithALineBreak",
     {},
     {"--frames", "1\n-2"},
     "--frames \"1\\n-2\": expected a frame number N or a range A-B of frame numbers from 1\n"},
    {"PressButtonWithAnEscape",
     {},
     {"--press-button", "a\033b"},
     "--press-button \"a\\u001bb\": the module declares no parameter of that name\n"},
    {"OutputWithALineBreak",
     {},
     {"--output", "co\nmp"},
     "--output: \"co\\nmp\" is not comp, layer or layer:NAME (see --help)\n"},
    {"JobsWithATab", {}, {"--jobs=a\tb"}, "Could not convert: --jobs = \"a\\tb\" (see --help)\n"},
    {"UnknownOptionWithALineBreak",
     {},
     {"--wob\nble"},
     "The following argument was not expected: \"--wob\\nble\" (see --help)\n"},
    {"OutputDirWithALineBreak",
     {"out\nfile", "a file in the way"},
     {"-o", "{dir}/out\nfile"},
     "-o \"{dir}/out\\nfile\": cannot make the output directory"},
    {"SaveProjectWithALineBreak",
     {},
     {"--save-project", "{dir}/no\ndir/project.json"},
     "--save-project \"{dir}/no\\ndir/project.json\": cannot write the project file: no directory "
     "\"{dir}/no\\ndir\"\n"},
    {"ModuleWithALineBreak",
     {},
     {"--module", "{dir}/no\nsuch/Ravelline.so"},
     "--module \"{dir}/no\\nsuch/Ravelline.so\": cannot load the module: no such file\n"},
    // Fuzz findings, as command lines.
    {"SetKeyWithEscapesInASceneOfLayers",
     {"scene.json", R"({"layers": [{"name": "title", "type": "text", "text": "x"}]})"},
     {"{dir}/scene.json", "--set",
      "OPA\x1b\x1b"
      "CITY=50"},
     "--set \"OPA\\u001b\\u001bCITY=50\": a scene of layers names the layer: \"NAME.OPA\\u001b\\u001bCITY=VALUE\"\n"},
    {"SetThroughAPathWithALineBreakAfterANumber",
     {"scene.json", R"({"layer": {"text": "x"}})"},
     {"{dir}/scene.json", "--set", "OPA11.5 3.0,\n  \"motion_blur\": true=.2", "--set",
      "OPA11.5 3.0,\n  \"motion_blur\": true.x=1"},
     "--set \"OPA11.5 3.0,\\n  \\\"motion_blur\\\": true.x=1\": OPA11[\"5 3\"][\"0,\\n  \\\"motion_blur\\\": "
     "true\"] is the string \".2\", not an object with keys\n"},
    // What the tool writes without quoting reaches the terminal escaped.
    {"OutputDirWithALineBreakInTheWroteLine",
     {},
     {"-o", "{dir}/a\nb", "--downsample", "8"},
     "wrote 1 frame: {dir}/a\\nb/frame_00001.png\n",
     0,
     true},
};

// Replaces every "{dir}", with 5 being its length. The search resumes after the inserted
// directory, so a directory whose own name contains "{dir}" is not expanded again. For example,
// "{dir}/a{dir}" with dir "/t" becomes "/t/a/t".
std::string WithDir(std::string text, const std::string& dir) {
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size()))
    text.replace(at, 5, dir);
  return text;
}

// Compares whole arguments only, so a joined form like "--frames=1" would not count. The test only
// looks for "-o" and "--frames", which the cases always give as separate words.
bool Has(const std::vector<std::string>& args, const std::string& option) {
  return std::find(args.begin(), args.end(), option) != args.end();
}

class CliEscapedTextTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(CliEscapedTextTest, TheErrorIsOneLineWithTheTypedTextEscaped) {
  const EchoCase& c = GetParam();
  ScratchDir scratch;
  const std::string dir = scratch.path().string();
  // Files are written before the run, so that a scene with a bad value, or a file standing where
  // the output directory should go, already exists.
  for (size_t i = 0; i + 1 < c.files.size(); i += 2) scratch.Write(c.files[i], c.files[i + 1]);
  std::vector<std::string> args;
  for (const std::string& a : c.arguments) args.push_back(WithDir(a, dir));
  // Defaults are added only when missing, so a case's own -o or --frames is the value the tool
  // echoes. --frames 1 keeps the one successful case to a single frame, which its expected "wrote
  // 1 frame" line needs.
  if (!Has(args, "-o")) args.insert(args.end(), {"-o", dir + "/out"});
  if (!Has(args, "--frames")) args.insert(args.end(), {"--frames", "1"});
  args.insert(args.end(), {"--video", "none"});
  // Cases checked on standard output leave out -q, so that the "wrote" line is printed.
  if (!c.on_stdout) args.push_back("-q");

  const auto run = RunTool(args, scratch);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  const std::string& text = c.on_stdout ? run.out : run.err;
  // This is an ASSERT because an empty text would make text.size() - 1 wrap around and text.end()
  // - 1 point before the start.
  ASSERT_FALSE(text.empty()) << run.err;
  // The first '\n' must be the last byte, so the output is exactly one line with its ending.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  // Every byte except the final newline is scanned for C0 controls (below 0x20) and DEL (0x7f).
  // The cast to unsigned char keeps UTF-8 bytes of 0x80 and above from reading as negative and
  // being taken for controls.
  const bool clean = std::none_of(text.begin(), text.end() - 1, [](char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7f;
  });
  EXPECT_TRUE(clean) << "a control character in: " << text;
  const std::string prefix = c.on_stdout ? "" : "ravelline-render: ";
  // A starts-with test, with {dir} in the expected text expanded the same way as in the arguments.
  EXPECT_EQ(text.rfind(prefix + WithDir(c.expected, dir), 0), 0u) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliEscapedTextTest, ::testing::ValuesIn(kEchoCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
