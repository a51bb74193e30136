// ravelline-render --describe: what the tool reports about the built module.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "e2e/cli_tool_runner.h"
#include "pf_params.h"
#include "tools/ravelline_render/scene/gbk.h"
#include "tools/ravelline_render/scene/param_names.h"

namespace {

using nlohmann::json;

// Runs the tool with `args`; its output files live in a scratch directory of
// their own.
ravelline_test::ToolRun RunTool(const std::vector<std::string>& args) {
  // scratch is a local, so it lasts only as long as this call. Callers get back the run's result,
  // not the directory.
  const ravelline_test::ScratchDir scratch;
  return ravelline_test::RunTool(args, scratch);
}

class DescribeJsonTest : public ::testing::Test {
 protected:
  // The tool runs once for the whole suite, and every test reads the same parsed description.
  static void SetUpTestSuite() {
    const ravelline_test::ToolRun run = RunTool({"--describe", "--json", "--module", RAVELLINE_MODULE_PATH});
    exit_code = run.exit_code;
    // With exceptions off, output that is not JSON parses to a discarded value instead of throwing
    // in set-up. Each test's is_object() assertion then reports it.
    description = json::parse(run.out, nullptr, /*allow_exceptions=*/false);
  }
  // Parameters are numbered from 1, as the tool's index field is, so Param(1) is element 0. at()
  // throws when the key or position is missing.
  static const json& Param(int index) { return description.at("parameters").at(size_t(index - 1)); }
  // -1 until set-up runs, so a run that never happened cannot pass as exit code 0.
  static inline int exit_code = -1;
  static inline json description;
};

TEST_F(DescribeJsonTest, PrintsOneObjectWithTheModulesIdentity) {
  ASSERT_EQ(exit_code, 0);
  ASSERT_TRUE(description.is_object()) << "not one JSON object";
  for (const char* key : {"name", "match_name", "category", "entry_point", "version", "out_flags", "out_flags2",
                          "num_params", "about", "parameters"}) {
    EXPECT_TRUE(description.contains(key)) << key;
  }
  EXPECT_EQ(description["name"], "Ravelline 1.8");
  EXPECT_EQ(description["match_name"], "BKRV2");
  EXPECT_EQ(description["category"], "Brackenmoor Tools");
  EXPECT_EQ(description["entry_point"], "EffectMain");
  EXPECT_EQ(description["version"], "1.8.0");
  EXPECT_EQ(description["out_flags"], 0x04000006);
  EXPECT_EQ(description["out_flags2"], 0x09000008);
  EXPECT_EQ(description["num_params"], 42);
  EXPECT_EQ(description["about"], "Ravelline v1.8.0\nDelay's text transformations per character/word/line.\n\n");
}

TEST_F(DescribeJsonTest, ListsTheDeclaredParametersInOrder) {
  ASSERT_TRUE(description.is_object());
  const json& params = description["parameters"];
  ASSERT_EQ(params.size(), 41u);
  const std::set<std::string> types{"float_slider", "popup", "checkbox",    "color",
                                    "button",       "angle", "group_start", "group_end"};
  for (size_t i = 0; i < params.size(); ++i) {
    const json& p = params[i];
    SCOPED_TRACE(p.dump());
    // index must equal the position plus one, so the list is in declaration order with none
    // skipped.
    EXPECT_EQ(p["index"], int(i + 1));
    for (const char* key : {"identifier", "disk_id", "type", "name", "flags"}) EXPECT_TRUE(p.contains(key)) << key;
    // count() of 1 means the type is one of the eight names in the set; any other name fails.
    EXPECT_EQ(types.count(p["type"].get<std::string>()), 1u);
    EXPECT_FALSE(p["identifier"].get<std::string>().empty());
  }
}

TEST_F(DescribeJsonTest, ShowsTextsAsUtf8AndTheTypesSettings) {
  ASSERT_TRUE(description.is_object());
  const json& delay = Param(1);
  EXPECT_EQ(delay["identifier"], "DELAY_FRAMES");
  EXPECT_EQ(delay["disk_id"], 1);
  EXPECT_EQ(delay["type"], "float_slider");
  // Names are compared as UTF-8 text in the JSON.
  EXPECT_EQ(delay["name"], "延迟（帧）");
  EXPECT_EQ(delay["default"], 1.0);
  EXPECT_EQ(delay["valid_max"], 50.0);
  EXPECT_EQ(delay["precision"], 2);

  const json& order = Param(2);
  EXPECT_EQ(order["identifier"], "ORDER_MODIFIER");
  EXPECT_EQ(order["choices"], json({"无", "反转", "随机", "增量", "由内而外", "由外而内"}));
  EXPECT_EQ(order["default"], 1);

  const json& detect = Param(18);
  EXPECT_EQ(detect["type"], "button");
  // A button's visible text is in label, while its name is empty.
  EXPECT_EQ(detect["name"], "");
  EXPECT_EQ(detect["label"], "检测填充颜色");
  EXPECT_EQ(detect["flags"], PF_ParamFlag_SUPERVISE);

  const json& auto_detect = Param(19);
  EXPECT_EQ(auto_detect["label"], "（已弃用）");
  EXPECT_EQ(auto_detect["default"], false);
  // The host reads a checkbox's label where the host's layout keeps it.
  EXPECT_EQ(Param(24)["label"], "单独描边");
  EXPECT_EQ(Param(37)["label"], "Is Init");
  EXPECT_EQ(Param(6)["label"], "");

  // A color default is an object of four channels, each 0 to 255.
  EXPECT_EQ(Param(17)["default"], json({{"alpha", 255}, {"red", 255}, {"green", 255}, {"blue", 255}}));
  EXPECT_EQ(Param(29)["type"], "angle");
  EXPECT_EQ(Param(29)["default"], 0.0);
  EXPECT_EQ(Param(37)["identifier"], "IS_INIT");
  EXPECT_EQ(Param(37)["flags"], PF_ParamFlag_CANNOT_TIME_VARY);
  EXPECT_EQ(Param(41)["identifier"], "BOUNDS_BOTTOM");
  EXPECT_EQ(Param(41)["slider_min"], -1000.0);
}

// The tool names the choices of every popup the module declares, one name a
// choice: its table is checked against the module's here.
TEST_F(DescribeJsonTest, NamesEveryChoiceOfEveryPopup) {
  ASSERT_TRUE(description.is_object());
  int popups = 0;
  // Popups are counted so that the check after the loop fails if fewer or more than four are
  // reported, which the per-popup checks alone would not catch.
  for (const json& p : description["parameters"]) {
    if (p["type"] != "popup") continue;
    ++popups;
    SCOPED_TRACE(p["identifier"].get<std::string>());
    const json& names = p["choice_names"];
    ASSERT_EQ(names.size(), p["choices"].size());
    std::set<std::string> distinct;
    for (const json& name : names) {
      const std::string text = name.get<std::string>();
      // Here kebab-case means only lowercase ASCII letters and hyphens, not empty, and no hyphen
      // at either end. A doubled hyphen inside still passes.
      EXPECT_TRUE(!text.empty() && text.front() != '-' && text.back() != '-' &&
                  std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }))
          << "not kebab-case: " << text;
      distinct.insert(text);
    }
    // The set drops repeats, so a smaller set means two choices got one name.
    EXPECT_EQ(distinct.size(), names.size()) << "two choices share a name";
  }
  EXPECT_EQ(popups, 4);
  // Choice names line up with the popup's choices one to one, by position.
  EXPECT_EQ(Param(2)["choice_names"], json({"none", "reverse", "random", "increment", "inside-out", "outside-in"}));
}

TEST(DescribeTextTest, PrintsTheParameterListAndTheAboutText) {
  const ravelline_test::ToolRun run = RunTool({"--describe", "--module", RAVELLINE_MODULE_PATH});
  ASSERT_EQ(run.exit_code, 0);
  // The text form is checked only by substrings found anywhere in the output, so their order is
  // not fixed. The choices line gives number, name and label for each choice, joined by " | ".
  for (const char* expected :
       {"name:          Ravelline 1.8", "version:       1.8.0", "out_flags 0x04000006, out_flags2 0x09000008",
        "DELAY_FRAMES", "\"延迟（帧）\"", "choices 1 none 无 | 2 reverse 反转 | 3 random 随机", "BOUNDS_BOTTOM",
        "  Ravelline v1.8.0\n"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
  }
}

TEST(DescribeToolTest, AModuleThatCannotBeLoadedIsAnError) {
  // A module path that cannot be loaded makes the tool exit with 2 and print nothing on stdout.
  const ravelline_test::ToolRun run = RunTool({"--describe", "--module", "/nonexistent/Ravelline.so"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(run.out.empty());
}

struct GbkCase {
  const char* gbk;
  const char* utf8;
};
// ASCII as it is, other bytes as hex escapes.
void PrintTo(const GbkCase& c, std::ostream* os) {
  // gtest calls PrintTo to show a parameter in failure output. The loop stops at the first zero
  // byte, as the C string does.
  for (const char* p = c.gbk; *p != 0; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      *os << *p;
    } else {
      // byte >> 4 picks the high hex digit and byte & 0xF the low one, so a byte of 0xC4 prints as
      // \xC4 instead of reaching the output raw.
      static const char kHex[] = "0123456789ABCDEF";
      *os << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
    }
  }
}

class GbkToUtf8Test : public ::testing::TestWithParam<GbkCase> {};

// GbkToUtf8 takes a C string here; the first case checks that empty input gives empty output.
TEST_P(GbkToUtf8Test, ConvertsCodePage936) { EXPECT_EQ(ravelline_render::GbkToUtf8(GetParam().gbk), GetParam().utf8); }

INSTANTIATE_TEST_SUITE_P(Texts, GbkToUtf8Test,
                         ::testing::Values(GbkCase{"", ""}, GbkCase{"Stroke", "Stroke"},
                                           GbkCase{"\xc4\xa3\xba\xfd", "模糊"}, GbkCase{"\xe3\xd0\xd6\xb5X", "阈值X"},
                                           // a lone lead byte at the end is not a character
                                           GbkCase{"A\xc4", "A\xEF\xBF\xBD"}));

TEST(ParamNamesTest, IdentifiersAndDiskIdsMapBothWays) {
  EXPECT_EQ(ravelline_render::ParamIdentifier(1), "DELAY_FRAMES");
  EXPECT_EQ(ravelline_render::ParamIdentifier(45), "FILL_RULE");
  // An unknown disk id gives an empty string, while an unknown identifier gives nullopt: the two
  // lookups report a miss differently.
  EXPECT_EQ(ravelline_render::ParamIdentifier(999), "");
  EXPECT_EQ(ravelline_render::ParamDiskId("DETECT_FILL_COLOR"), 43);
  EXPECT_EQ(ravelline_render::ParamDiskId("NO_SUCH_PARAM"), std::nullopt);
}

} // namespace
