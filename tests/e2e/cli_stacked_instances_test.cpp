// A later instance of the effect on a layer replaces the look of the ones
// before it: the tool warns, naming them, and renders all the same.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_tool_runner.h"
#include "tool_lines.h"

namespace {

using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

struct Stack {
  const char* name;
  const char* layers;                // the main composition's layers
  std::vector<std::string> warnings; // after "scene.json: ", one line each, in order
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const Stack& stack, std::ostream* out) { *out << stack.name; }

// The middle every expected warning shares: the warned instance's path comes before it, and after
// it come the earlier instances it replaces, joined by "and", then the closing clause about the
// last instance.
const std::string kLook =
    "this effect draws the layer's text from its outlines, not from its input, so it replaces the look of ";

// Example: ThreeInstances puts three effects on the second layer, so its single warning is on
// layers[1].effects[2] and names effects[0] and effects[1]. Layer "a" has no effects and draws no
// warning. TwoLayersOfTwo expects one warning per layer, first layer first.
const Stack kStacks[] = {
    {"OneInstance", R"([{"name": "a", "text": "A", "effects": [{}]}])", {}},
    {"OneInstanceOnEachLayer",
     R"([{"name": "a", "text": "A", "effects": [{}]}, {"name": "b", "text": "B", "effects": [{}]}])",
     {}},
    {"TwoInstances",
     R"([{"name": "a", "text": "A", "effects": [{"OPACITY": 50}, {}]}])",
     {"layers[0].effects[1]: " + kLook + "layers[0].effects[0]; only the last instance on a layer shows"}},
    {"ThreeInstances",
     R"([{"name": "a", "text": "A"}, {"name": "b", "text": "B", "effects": [{}, {}, {}]}])",
     {"layers[1].effects[2]: " + kLook +
      "layers[1].effects[0] and layers[1].effects[1]; only the last instance on a layer shows"}},
    {"TwoLayersOfTwo",
     R"([{"name": "a", "text": "A", "effects": [{}, {}]}, {"name": "b", "text": "B", "effects": [{}, {}]}])",
     {"layers[0].effects[1]: " + kLook + "layers[0].effects[0]; only the last instance on a layer shows",
      "layers[1].effects[1]: " + kLook + "layers[1].effects[0]; only the last instance on a layer shows"}},
};

// The fixture adds nothing; it only binds the test to Stack parameters.
class CliStackedInstancesTest : public ::testing::TestWithParam<Stack> {};

TEST_P(CliStackedInstancesTest, WarnsOncePerLayerNamingTheInstancesReplaced) {
  const Stack& stack = GetParam();
  ScratchDir scratch;
  // The path's string is kept because every expected warning begins with the scene path exactly as
  // it was passed on the command line.
  const std::string scene = scratch
                                .Write("scene.json", std::string(R"({"composition": {"width": 200, "height": 100,
                                   "frame_rate": 10, "duration": 0.2}, "layers": )") +
                                                         stack.layers + "}")
                                .string();
  // "--video none" and one frame keep the run short, yet the tool still has to render.
  const auto run = RunTool({scene, "-o", (scratch / "out").string(), "--video", "none", "--frames", "1"}, scratch);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The warnings are joined in the case's order, so the comparison checks their order too, and an
  // empty list expects nothing at all.
  std::string expected;
  for (const std::string& warning : stack.warnings)
    expected += "ravelline-render: warning: " + scene + ": " + warning + "\n";
  EXPECT_EQ(ravelline_test::ToolLines(run.err), expected);
  // The warnings must not stop the render: frame 1's PNG still has to be written.
  EXPECT_TRUE(std::filesystem::exists(scratch / "out" / ravelline_test::FrameName(1)));
}

// Each generated test is named after its Stack.name, so those names must be unique and valid test
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, CliStackedInstancesTest, ::testing::ValuesIn(kStacks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
