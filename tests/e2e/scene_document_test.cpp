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

// Returns the error text of parsing `text` as s.json, or "(no error)" when parsing succeeds, so a
// case that expects an error fails with a readable message.
std::string ParseError(const std::string& text) {
  try {
    ParseSceneText(text, "s.json", "s");
  } catch (const InputError& e) {
    return e.what();
  }
  return "(no error)";
}

// Positions read file:line:column. Forty opening brackets fail at column 33, the first bracket
// past 32 levels; a number beyond double range and a top value that is not an object carry no
// position.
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
    // Each expected text only has to occur somewhere in the error.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  // The same hundred brackets inside a string parse when the object around them is valid.
  EXPECT_NO_THROW(ParseSceneText("{\"a\": \"" + std::string(100, '[') + "\"}", "s.json", "s"));
}

// The error names the repeated key by its path: dots between keys, [n] for array items, and a
// bracketed quoted form for a key with a space. The same key in separate objects, or at different
// depths, is allowed.
TEST(SceneDocumentTest, AKeyGivenTwiceInAnObjectIsRefusedWithItsPath) {
  const std::string twice = ": the key is given twice in its object; give each key once";
  struct Case {
    std::string text;
    std::string expected; // the error, or empty for none
  };
  const Case cases[] = {
      {R"({"a": 1, "a": 2})", "s.json: a" + twice},
      {R"({"layers": [{"name": "x"}, {"name": "y", "font": "A", "text": "t", "font": "B"}]})",
       "s.json: layers[1].font" + twice},
      {R"({"layer": {"position": {"keyframes": [[0, [1, 2]], [1, {"x": 1, "x": 2}]]}}})",
       "s.json: layer.position.keyframes[1][1].x" + twice},
      {R"({"odd key": 1, "odd key": 2})", "s.json: [\"odd key\"]" + twice},
      {R"({"a": {"x": 1}, "b": {"x": 2}, "c": [{"x": 1}, {"x": 1}]})", ""},
      {R"({"a": {"b": {"c": 1}}, "b": 2})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    try {
      ParseSceneText(c.text, "s.json", "s");
    } catch (const InputError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.expected);
  }

  // A --set value read as JSON is checked for repeated keys too; the error quotes the assignment
  // with its quotes escaped and cuts it after 40 characters with "...".
  SceneDocument document = ParseSceneText(R"({"layer": {"text": "a"}})", "s.json", "s");
  try {
    ApplyOverride(document, R"(layer.position={"keyframes": [], "keyframes": []})");
    FAIL() << "a key given twice in --set was accepted";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), R"(--set "layer.position={\"keyframes\": [], \"keyfra...": )"
                                     "layer.position.keyframes" +
                                         twice);
  }
  // A text key's value is text, whatever it holds.
  ApplyOverride(document, R"(layer.text={"a": 1, "a": 2})");
  EXPECT_EQ(document.json["layer"]["text"], R"({"a": 1, "a": 2})");
}

// A bare parameter name such as OPACITY writes into effect; a value that is not JSON is stored as
// a string, and missing objects on the path are created.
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

  // Refused: no '=', an empty path, a path that goes on through a string value, and an empty path
  // segment.
  for (const char* bad : {"OPACITY", "=3", "layer.text.more=1", "a..b=1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ApplyOverride(document, bad), InputError);
  }
}

// text and font keep the value exactly as typed, quotes included; other keys take it as JSON when
// it parses and as a string when it does not, so "#ff0000" and #00ff00 both end as the same kind
// of string.
TEST(SceneDocumentTest, TextKeysTakeTheValueAsTypedOtherKeysReadJson) {
  struct Case {
    const char* assignment;
    const char* key; // in "layer"
    nlohmann::json expected;
  };
  const Case cases[] = {
      {"layer.text=2025", "text", "2025"},
      {"layer.text=\"Weird Al\"", "text", "\"Weird Al\""},
      {"layer.text=[1, 2]", "text", "[1, 2]"},
      {"layer.text=Line one\nLine two", "text", "Line one\nLine two"},
      {"layer.text=", "text", ""},
      {"layer.font=\"DejaVu Sans\"", "font", "\"DejaVu Sans\""},
      {"layer.font_size=64", "font_size", 64},
      {"layer.fill_color=\"#ff0000\"", "fill_color", "#ff0000"},
      {"layer.fill_color=#00ff00", "fill_color", "#00ff00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    SceneDocument document = ParseSceneText(R"({"layer": {"text": "a"}})", "s.json", "s");
    ApplyOverride(document, c.assignment);
    EXPECT_EQ(document.json["layer"][c.key], c.expected);
  }
}

// In a scene with a layers list, an override's first segment must name a layer or a top-level key
// such as composition, compositions or host. An unknown name lists the layers and suggests close
// matches, ignoring case, possibly more than one.
TEST(SceneDocumentTest, AnOverrideInASceneOfLayersNamesALayerOrAKeyOfTheTop) {
  const char* scene = R"({"layers": [{"name": "name"}, {"name": "title"}, {"name": "bar", "type": "solid"}]})";
  struct Case {
    const char* assignment;
    const char* expected; // the error, or empty for none
  };
  const Case cases[] = {
      {"titel.text=Hi",
       "--set titel.text=Hi: no layer is named \"titel\" (layers: name, title, bar); did you mean "
       "\"title\"?"},
      {"TITLE.text=Hi",
       "--set TITLE.text=Hi: no layer is named \"TITLE\" (layers: name, title, bar); did you mean "
       "\"title\"?"},
      {"zzz.text=Hi", "--set zzz.text=Hi: no layer is named \"zzz\" (layers: name, title, bar)"},
      {"compositon.width=5",
       "--set compositon.width=5: no layer is named \"compositon\" (layers: name, title, bar); "
       "did you mean \"composition\" or \"compositions\"?"},
      {"title.text=Hi", ""},
      {"composition.width=5", ""},
      {"compositions.x.width=5", ""},
      {"host.failing_calls=[]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    SceneDocument document = ParseSceneText(scene, "s.json", "s");
    std::string error;
    try {
      ApplyOverride(document, c.assignment);
    } catch (const InputError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.expected);
  }
}

// SceneErrorText starts an error with the --set that wrote its path, otherwise with the file name.
// Paths match by whole segments, so composition.heightx is the file's, not the override's.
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
    // Reading the setup checks ranges; height 0 fails and the error is traced to the override that
    // wrote it.
    ravelline_render::ReadSceneSetup(document.json);
    FAIL() << "height 0 was accepted";
  } catch (const SceneValueError& e) {
    EXPECT_EQ(ravelline_render::SceneErrorText(document, e),
              "--set composition.height=0: composition.height: 0 is outside the valid range from 1 to 16384");
  }
  // A key the override made on its way is the override's too.
  ApplyOverride(document, "layr.text=Hi");
  // The override created layr on its way to layr.text, so both paths are the override's, while
  // composition, which came from the file, stays the file's.
  EXPECT_EQ(text("layr"), "--set layr.text=Hi: layr: bad");
  EXPECT_EQ(text("layr.text"), "--set layr.text=Hi: layr.text: bad");
  EXPECT_EQ(text("composition"), "s.json: composition: bad");
}

} // namespace
