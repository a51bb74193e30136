// Scene documents: parsing with positions in errors, bounded nesting, and
// --set overrides that errors trace back to.
#include "tools/ravelline_render/scene/scene_document.h"

#include <gtest/gtest.h>

#include "tools/ravelline_render/scene/scene_project.h"

namespace {

using ravelline_render::ApplyOverride;
using ravelline_render::InputError;
using ravelline_render::ParseSceneText;
using ravelline_render::SceneDocument;
using ravelline_render::SceneValueError;

std::string ParseError(const std::string& text) {
  try {
    ParseSceneText(text, "s.json", "s");
  } catch (const InputError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SceneDocumentTest, TextThatIsNotASceneObjectIsRejectedWithItsPosition) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"{\n  \"a\": 1,\n  \"b\" 2\n}", "s.json:3:"},
      {"{\"a\": [1, 2}", "s.json:1:"},
      {"", "s.json:1:1: invalid JSON"},
      {"{\"text\": \"\xff\"}", "invalid JSON"},
      {"{\"duration\": 1e400}", "s.json: invalid JSON: number overflow"},
      {"\"just a string\"", "s.json: expected a JSON object at the top, got the string \"just a string\""},
      {std::string(40, '[') + std::string(40, ']'), "s.json:1:33: invalid scene: values nest deeper than 32 levels"},
      // Brackets inside strings do not count as nesting.
      {"{\"a\": \"" + std::string(100, '[') + "\", \"b\": }", "s.json:1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const std::string error = ParseError(c.text);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  EXPECT_NO_THROW(ParseSceneText("{\"a\": \"" + std::string(100, '[') + "\"}", "s.json", "s"));
}

TEST(SceneDocumentTest, OverridesWriteEffectParametersAndScenePaths) {
  SceneDocument document = ParseSceneText(R"({"effect": {"OPACITY": 20}, "layer": {"text": "a"}})", "s.json", "s");
  ApplyOverride(document, "OPACITY=55.5");
  ApplyOverride(document, "layer.text=plain words");     // not JSON: taken as a string
  ApplyOverride(document, "layer.fill_color=[1, 2, 3]"); // JSON
  ApplyOverride(document, "composition.width=320");      // creates the object
  ApplyOverride(document, "effect.SHOW_GUIDE=true");
  EXPECT_EQ(document.json["effect"]["OPACITY"], 55.5);
  EXPECT_EQ(document.json["layer"]["text"], "plain words");
  EXPECT_EQ(document.json["layer"]["fill_color"], nlohmann::json({1, 2, 3}));
  EXPECT_EQ(document.json["composition"]["width"], 320);
  EXPECT_EQ(document.json["effect"]["SHOW_GUIDE"], true);

  for (const char* bad : {"OPACITY", "=3", "layer.text.more=1", "a..b=1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ApplyOverride(document, bad), InputError);
  }
}

TEST(SceneDocumentTest, ErrorsNameTheOverrideThatPutTheValueThere) {
  SceneDocument document = ParseSceneText(R"({"composition": {"width": 100}})", "s.json", "s");
  ApplyOverride(document, "composition.height=0");
  const auto text = [&](const std::string& path) {
    return ravelline_render::SceneErrorText(document, SceneValueError(path, "bad"));
  };
  EXPECT_EQ(text("composition.height"), "--set composition.height=0: composition.height: bad");
  EXPECT_EQ(text("composition.width"), "s.json: composition.width: bad");
  EXPECT_EQ(text("composition.heightx"), "s.json: composition.heightx: bad");

  try {
    ravelline_render::ReadSceneSetup(document.json);
    FAIL() << "height 0 was accepted";
  } catch (const SceneValueError& e) {
    EXPECT_EQ(ravelline_render::SceneErrorText(document, e),
              "--set composition.height=0: composition.height: 0 is outside the valid range from 1 to 16384");
  }
}

} // namespace
