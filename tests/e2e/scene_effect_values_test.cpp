// Effect parameters in a scene, checked against what the module declared.
#include <gtest/gtest.h>

#include "minihost/host.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/scene_document.h"

namespace {

using ravelline_render::ApplyEffectValues;
using ravelline_render::DeclaredParamIndex;
using ravelline_render::Json;
using ravelline_render::SceneValueError;

// A fixture that gives each test a new host_ with the module loaded and its effect set up. Within
// one test, Apply calls build on each other: a parameter that a later fragment leaves out keeps
// the value an earlier one gave it.
class SceneEffectValuesTest : public ::testing::Test {
 protected:
  // The module is loaded into host_ before the effect is set up. Every helper below reads
  // host_.project().effect(), so both steps must finish before a test body runs.
  void SetUp() override {
    ravelline_render::LoadEffectModule(host_, RAVELLINE_MODULE_PATH);
    ravelline_render::SetUpEffect(host_);
  }

  // Finds a parameter by its declared identifier. A found parameter is expected at an index above
  // 0. On a miss the EXPECT records the failure, and std::max clamps a negative index to 0 so it
  // never becomes a huge size_t inside at().
  minihost::EffectParam& Param(const char* identifier) {
    const int index = DeclaredParamIndex(host_.project().effect(), identifier);
    EXPECT_GT(index, 0) << identifier;
    return host_.project().effect().params.at(size_t(std::max(index, 0)));
  }

  // Wraps the fragment as the value of "effect". Error paths therefore start with "effect.", and a
  // fragment that is not an object, such as [1], reaches the object check.
  void Apply(const std::string& effect_json) {
    ApplyEffectValues(Json::parse("{\"effect\": " + effect_json + "}"), host_.project().effect());
  }

  // Returns "path: message" from the first SceneValueError, or "(no error)" when the fragment is
  // accepted. A case that should fail but does not then shows up as a failed string comparison
  // instead of an uncaught exception. Other exception types still propagate.
  std::string ErrorOf(const std::string& effect_json) {
    try {
      Apply(effect_json);
    } catch (const SceneValueError& e) {
      return e.path() + ": " + e.what();
    }
    return "(no error)";
  }

  minihost::Host host_;
};

TEST_F(SceneEffectValuesTest, WritesEachTypeInTheHostsForm) {
  Apply(R"({"DELAY_FRAMES": 2.5, "ORDER_MODIFIER": 3, "SHOW_GUIDE": true, "FILL_COLOR": "#102030",
            "STROKE_COLOR": [1, 2, 3, 4], "HUE_SHIFT": -90, "IS_INIT": true,
            "OPACITY": {"keyframes": [[0, 0], [1, 100]]}})");
  EXPECT_EQ(Param("DELAY_FRAMES").value.constant, std::vector<double>{2.5});
  EXPECT_EQ(Param("ORDER_MODIFIER").value.constant, std::vector<double>{3});
  EXPECT_EQ(Param("SHOW_GUIDE").value.constant, std::vector<double>{1});
  // With no alpha given, the pairs 10, 20 and 30 of "#102030" become 16, 32 and 48, and 255 is put
  // in front as an opaque alpha.
  EXPECT_EQ(Param("FILL_COLOR").value.constant, (std::vector<double>{255, 16, 32, 48})); // alpha, red, green, blue
  // An array is read as red, green, blue, alpha, and the host stores alpha first, so [1, 2, 3, 4]
  // becomes {4, 1, 2, 3}.
  EXPECT_EQ(Param("STROKE_COLOR").value.constant, (std::vector<double>{4, 1, 2, 3}));
  EXPECT_EQ(Param("HUE_SHIFT").value.constant, std::vector<double>{-90});
  EXPECT_EQ(Param("IS_INIT").value.constant, std::vector<double>{1});
  // Interpolation between the keys (0, 0) and (1, 100) is linear: at 0.25 the value is 0 + 0.25 *
  // 100 = 25.
  EXPECT_EQ(Param("OPACITY").value.At(0.25), std::vector<double>{25});
  // Parameters the scene does not name keep what the module declared.
  EXPECT_EQ(Param("RANDOM_SEED").value.constant, std::vector<double>{1000});
}

// Keys on popups and checkboxes are stepped, not blended. ORDER_MODIFIER still reads 1 at 0.9 and
// becomes 6 only at 1.0. The checkbox reads 0 halfway between false and true.
TEST_F(SceneEffectValuesTest, KeyframedPopupsAndCheckboxesHoldFromKeyToKey) {
  Apply(R"({"ORDER_MODIFIER": {"keyframes": [[0, 1], [1, 6]]}, "SHOW_GUIDE": {"keyframes": [[0, false], [1, true]]}})");
  EXPECT_EQ(Param("ORDER_MODIFIER").value.At(0.9), std::vector<double>{1});
  EXPECT_EQ(Param("ORDER_MODIFIER").value.At(1.0), std::vector<double>{6});
  EXPECT_EQ(Param("SHOW_GUIDE").value.At(0.5), std::vector<double>{0});
}

TEST_F(SceneEffectValuesTest, RejectsValuesTheModuleWouldNotAccept) {
  struct Case {
    const char* effect;
    const char* expected;
  };
  // Each expected text is searched for inside the actual message. Range errors carry the declared
  // bounds and any unit, an error in an array points at its element (STROKE_COLOR[0]), and the
  // lower-case "delay_frames" shows that identifiers must match case exactly.
  const Case cases[] = {
      {R"({"DELAY_FRAMES": -1})", "effect.DELAY_FRAMES: -1 is outside the valid range from 0 to 50"},
      {R"({"THRESHOLD_Y": -1001})", "effect.THRESHOLD_Y: -1001 is outside the valid range from -1000 to 1000"},
      {R"({"RANGE_END": 100.5})", "effect.RANGE_END: 100.5 is outside the valid range from 0 to 100 percent"},
      {R"({"DELAY_MODE": 3})", "effect.DELAY_MODE: 3 is outside the valid range from 1 to 2"},
      {R"({"ORDER_MODIFIER": 2.5})", "effect.ORDER_MODIFIER: expected a whole number from 1 to 6, got 2.5"},
      {R"({"HUE_ENABLE": "on"})", "effect.HUE_ENABLE: expected true or false, got the string \"on\""},
      {R"({"HUE_SHIFT": 40000})", "effect.HUE_SHIFT: 40000 is outside the valid range from -32767 to 32767 degrees"},
      {R"({"STROKE_COLOR": [300, 0, 0]})", "effect.STROKE_COLOR[0]: 300 is outside the valid range from 0 to 255"},
      {R"({"FILL_COLOR": "red"})", "effect.FILL_COLOR: expected a colour"},
      {R"({"SPACING_GROUP_START": 1})", "effect.SPACING_GROUP_START: marks a parameter group and holds no value"},
      {R"({"DETECT_FILL_COLOR": 1})", "effect.DETECT_FILL_COLOR: is a button"},
      {R"({"IS_INIT": {"keyframes": [[0, false]]}})", "effect.IS_INIT: this value cannot vary over time"},
      {R"({"delay_frames": 1})", "effect.delay_frames: unknown effect parameter"},
      {R"([1])", "effect: expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    const std::string error = ErrorOf(c.effect);
    // find, not equality, so extra text after the expected part (as after "expected a colour")
    // does not fail the case.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// A popup takes its number, the tool's English name of a choice (in any case)
// or the module's own choice text, in a scene file and on the command line.
TEST_F(SceneEffectValuesTest, PopupsTakeTheirChoicesByName) {
  struct Case {
    const char* effect;
    const char* identifier;
    double expected;
  };
  // Numbers, the tool's English names in any letter case ("random", "Outside-In"), and the
  // module's own choice text all resolve to the same choice numbers.
  const Case cases[] = {
      {R"({"ORDER_MODIFIER": "random"})", "ORDER_MODIFIER", 3},
      {R"({"ORDER_MODIFIER": "Outside-In"})", "ORDER_MODIFIER", 6},
      {R"({"ORDER_MODIFIER": "由内而外"})", "ORDER_MODIFIER", 5},
      {R"({"ORDER_MODIFIER": 2})", "ORDER_MODIFIER", 2},
      {R"({"DELAY_MODE": "words-and-lines"})", "DELAY_MODE", 2},
      {R"({"DELAY_MODE": "字/行"})", "DELAY_MODE", 2},
      {R"({"TRACKING_ALIGN": "center"})", "TRACKING_ALIGN", 2},
      {R"({"TRACKING_ALIGN": "右"})", "TRACKING_ALIGN", 3},
      {R"({"FILL_RULE": "even-odd"})", "FILL_RULE", 2},
      {R"({"FILL_RULE": "非零绕数"})", "FILL_RULE", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    Apply(c.effect);
    EXPECT_EQ(Param(c.identifier).value.constant, std::vector<double>{c.expected});
  }
  // Choice names also work as keyframe values, and the keys hold. "none" (1) stays in force at
  // 0.5, and "reverse" (2) takes over at 1.0.
  Apply(R"({"ORDER_MODIFIER": {"keyframes": [[0, "none"], [1, "reverse"]]}})");
  EXPECT_EQ(Param("ORDER_MODIFIER").value.At(0.5), std::vector<double>{1});
  EXPECT_EQ(Param("ORDER_MODIFIER").value.At(1.0), std::vector<double>{2});

  // The command-line route: an empty scene, then NAME=VALUE overrides written into document.json,
  // which is applied exactly like a scene file. "inside-out" gives 5, the same as the module's
  // text in the cases above.
  ravelline_render::SceneDocument document = ravelline_render::ParseSceneText("{}", "s.json", "s");
  ravelline_render::ApplyOverride(document, "ORDER_MODIFIER=inside-out");
  ravelline_render::ApplyOverride(document, "FILL_RULE=奇偶");
  ApplyEffectValues(document.json, host_.project().effect());
  EXPECT_EQ(Param("ORDER_MODIFIER").value.constant, std::vector<double>{5});
  EXPECT_EQ(Param("FILL_RULE").value.constant, std::vector<double>{2});

  // The expected field is unused here. The cases are a misspelling, another popup's choice name, a
  // number written as a string, a space where the name has a hyphen, and a boolean.
  const Case bad[] = {
      {R"({"ORDER_MODIFIER": "randm"})", "ORDER_MODIFIER", 0},
      {R"({"DELAY_MODE": "random"})", "DELAY_MODE", 0}, // another popup's name
      {R"({"ORDER_MODIFIER": "3"})", "ORDER_MODIFIER", 0},
      {R"({"ORDER_MODIFIER": "inside out"})", "ORDER_MODIFIER", 0},
      {R"({"TRACKING_ALIGN": true})", "TRACKING_ALIGN", 0},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.effect);
    const std::string error = ErrorOf(c.effect);
    // rfind with position 0 only matches at the start, so the message must begin with the
    // parameter's path followed by "expected ".
    EXPECT_EQ(error.rfind("effect." + std::string(c.identifier) + ": expected ", 0), 0u) << error;
    EXPECT_NE(error.find("(or 1 to "), std::string::npos) << error;
  }
  // The full message lists the tool's names, the numeric range, the module's texts, and the value
  // actually received.
  EXPECT_NE(ErrorOf(R"({"DELAY_MODE": "random"})")
                .find("expected characters or words-and-lines (or 1 to 2, or 字符, 字/行), got the string \"random\""),
            std::string::npos);
}

// On the command line a checkbox takes what people type; in a scene file it
// stays JSON's true or false.
TEST_F(SceneEffectValuesTest, CheckboxesTypedWithSetTakeTheUsualWords) {
  // Builds a document from the scene text, applies one --set assignment, and passes IsOverridden.
  // ApplyEffectValues can then accept typed words only at paths that came from the command line.
  const auto apply = [&](const std::string& scene, const std::string& assignment) {
    ravelline_render::SceneDocument document = ravelline_render::ParseSceneText(scene, "s.json", "s");
    ravelline_render::ApplyOverride(document, assignment);
    ApplyEffectValues(document.json, host_.project().effect(),
                      [&](const std::string& path) { return ravelline_render::IsOverridden(document, path); });
  };
  struct Case {
    const char* assignment;
    double expected;
  };
  // true and false in any letter case, 1 and 0, on and off, and "On" inside a typed keyframe are
  // all accepted.
  for (const Case& c : {Case{"SHOW_GUIDE=true", 1}, Case{"SHOW_GUIDE=False", 0}, Case{"SHOW_GUIDE=1", 1},
                        Case{"SHOW_GUIDE=0", 0}, Case{"SHOW_GUIDE=on", 1}, Case{"SHOW_GUIDE=OFF", 0},
                        Case{"SHOW_GUIDE=TRUE", 1}, Case{R"(SHOW_GUIDE={"keyframes": [[0, "On"]]})", 1}}) {
    SCOPED_TRACE(c.assignment);
    apply("{}", c.assignment);
    EXPECT_EQ(Param("SHOW_GUIDE").value.At(0.0), std::vector<double>{c.expected});
  }
  // A popup's 1 stays the number 1, its first choice. It is not read through the checkbox words.
  apply("{}", "ORDER_MODIFIER=1");
  EXPECT_EQ(Param("ORDER_MODIFIER").value.constant, std::vector<double>{1}) << "a popup's 1 is its first choice";

  // Each of these must throw: "maybe", the number 2, an empty value, and an array. If none is
  // thrown, ADD_FAILURE marks the case.
  for (const char* bad : {"SHOW_GUIDE=maybe", "SHOW_GUIDE=2", "SHOW_GUIDE=", "SHOW_GUIDE=[1]"}) {
    SCOPED_TRACE(bad);
    try {
      apply("{}", bad);
      ADD_FAILURE() << "accepted";
    } catch (const SceneValueError& e) {
      EXPECT_EQ(e.path(), "effect.SHOW_GUIDE");
      EXPECT_EQ(std::string(e.what()).rfind("expected true or false, 1 or 0, on or off, got", 0), 0u) << e.what();
    }
  }
  // A scene's own "on" is not typed on the command line, whatever else is.
  EXPECT_THROW(apply(R"({"effect": {"HUE_ENABLE": "on"}})", "SHOW_GUIDE=on"), SceneValueError);
}

// Round trip. Values are applied, written out with EffectValuesJson, applied to a second new host,
// and every parameter's constant and keyframes are compared. The writer keeps an eight-digit
// colour, writes keyframes as an object, writes popups by the tool's name (4 becomes "increment",
// and the untouched FILL_RULE becomes "non-zero"), and omits buttons and group markers.
TEST_F(SceneEffectValuesTest, WrittenValuesReadBackUnchanged) {
  Apply(R"({"DELAY_FRAMES": 0.25, "ORDER_MODIFIER": 4, "SHOW_RANGE_GUIDE": true, "FILL_COLOR": "#11223344",
            "HUE_SHIFT": {"keyframes": [[0, 0], [2, 720]]}, "IS_INIT": true, "TRACKING": -12.5})");
  const nlohmann::ordered_json written = ravelline_render::EffectValuesJson(host_.project().effect());
  EXPECT_EQ(written["FILL_COLOR"], "#11223344");
  EXPECT_EQ(written["SHOW_RANGE_GUIDE"], true);
  EXPECT_EQ(written["HUE_SHIFT"], nlohmann::ordered_json::parse(R"({"keyframes": [[0, 0], [2, 720]]})"));
  EXPECT_EQ(written["ORDER_MODIFIER"], "increment") << "a popup is written by the tool's name of its choice";
  EXPECT_EQ(written["FILL_RULE"], "non-zero");
  EXPECT_FALSE(written.contains("DETECT_FILL_COLOR"));
  EXPECT_FALSE(written.contains("STYLE_GROUP_START"));

  // Set up exactly as SetUp does, so the only difference between the two hosts is the values
  // applied to them.
  minihost::Host other;
  ravelline_render::LoadEffectModule(other, RAVELLINE_MODULE_PATH);
  ravelline_render::SetUpEffect(other);
  // The written object goes back under "effect", is dumped, and is parsed again into the Json type
  // that ApplyEffectValues takes.
  ApplyEffectValues(Json::parse(nlohmann::ordered_json{{"effect", written}}.dump()), other.project().effect());
  const auto& mine = host_.project().effect().params;
  const auto& theirs = other.project().effect().params;
  ASSERT_EQ(mine.size(), theirs.size());
  // Starts at 1, matching the indices above 0 that named parameters take.
  for (size_t i = 1; i < mine.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mine[i].value.constant, theirs[i].value.constant);
    EXPECT_EQ(mine[i].value.keyframes, theirs[i].value.keyframes);
  }
}

} // namespace
