// A project written as a scene and read back is the same project.
#include "tools/ravelline_render/scene/scene_save.h"

#include <gtest/gtest.h>

#include <optional>

#include "minihost/host.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace {

// The same constant, or the same keys each interpolating alike (a keyframed
// value's constant is not saved).
template <typename T>
void ExpectSameAnimation(const minihost::Animated<T>& a, const minihost::Animated<T>& b) {
  // The key list is compared as a whole, then each key's interpolation through InterpolationOf
  // rather than through the stored interpolation list.
  if (!a.IsAnimated()) {
    EXPECT_EQ(a.constant, b.constant);
  }
  EXPECT_EQ(a.keyframes, b.keyframes);
  for (size_t i = 0; i < a.keyframes.size(); ++i) EXPECT_EQ(a.InterpolationOf(i), b.InterpolationOf(i)) << "key " << i;
}

// Plain fields compare with ==; the four transform properties go through ExpectSameAnimation, so
// their keys and eases are checked too.
void ExpectSameLayer(const minihost::Layer& a, const minihost::Layer& b) {
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.font, b.font);
  EXPECT_EQ(a.font_size, b.font_size);
  EXPECT_EQ(a.fill_color, b.fill_color);
  EXPECT_EQ(a.justification, b.justification);
  EXPECT_EQ(a.line_spacing, b.line_spacing);
  EXPECT_EQ(a.solid_width, b.solid_width);
  EXPECT_EQ(a.solid_height, b.solid_height);
  EXPECT_EQ(a.solid_color, b.solid_color);
  EXPECT_EQ(a.in_point, b.in_point);
  EXPECT_EQ(a.time_stretch, b.time_stretch);
  EXPECT_EQ(a.motion_blur, b.motion_blur);
  EXPECT_EQ(a.frame_margin, b.frame_margin);
  ExpectSameAnimation(a.position, b.position);
  ExpectSameAnimation(a.anchor_point, b.anchor_point);
  ExpectSameAnimation(a.scale, b.scale);
  ExpectSameAnimation(a.rotation, b.rotation);
}

TEST(SceneSaveTest, ATextSceneSurvivesWritingAndReading) {
  minihost::Host host;
  ravelline_render::LoadEffectModule(host, RAVELLINE_MODULE_PATH);
  ravelline_render::SetUpEffect(host);
  // Starts from the example scene on disk, placed into the host, then changed below in ways the
  // writer must escape or keep exact.
  const auto source = ravelline_render::LoadSceneFile(std::string(RAVELLINE_SOURCE_DIR) + "/examples/demo.json");
  const auto setup = ravelline_render::ReadSceneSetup(source.json);
  ravelline_render::PlaceScene(setup, host.project());
  // A newline, inner quotes and non-ASCII letters must survive escaping in the saved string.
  host.project().layer().text = "line one\nline \"two\" ünïcode";
  // A key time of 1/3 checks that saved numbers keep enough digits to read back unchanged.
  host.project().layer().rotation.keyframes = {{0.0, 0.1}, {1.0 / 3.0, -7.25}};
  host.project().layer().anchor_point = minihost::Vec3{0, -62, 0};
  ravelline_render::ApplyEffectValues(source.json, host.project().effect());

  // ProjectSceneJson builds the JSON and SceneText formats it; the text is then read as a new
  // file, and its effect values go to a second host so nothing carries over from the first.
  const std::string text = ravelline_render::SceneText(ravelline_render::ProjectSceneJson(host.project()));
  const auto reread = ravelline_render::ParseSceneText(text, "saved.json", "saved");
  const auto setup_again = ravelline_render::ReadSceneSetup(reread.json);
  minihost::Host other;
  ravelline_render::LoadEffectModule(other, RAVELLINE_MODULE_PATH);
  ravelline_render::SetUpEffect(other);
  ravelline_render::ApplyEffectValues(reread.json, other.project().effect());

  const minihost::Composition& a = host.project().comp;
  // The composition is compared as read, without placing it into a project; std::tie compares all
  // nine fields as one tuple.
  const minihost::Composition& b = setup_again.comp;
  EXPECT_EQ(std::tie(a.width, a.height, a.frame_rate, a.duration, a.motion_blur, a.shutter_angle, a.shutter_phase,
                     a.background, a.transparent),
            std::tie(b.width, b.height, b.frame_rate, b.duration, b.motion_blur, b.shutter_angle, b.shutter_phase,
                     b.background, b.transparent));
  ExpectSameLayer(host.project().layer(), setup_again.layer);
  const auto& mine = host.project().effect().params;
  const auto& theirs = other.project().effect().params;
  ASSERT_EQ(mine.size(), theirs.size());
  // Parameter 0 is left out; from index 1 on, each parameter's value must match after the round
  // trip.
  for (size_t i = 1; i < mine.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameAnimation(mine[i].value, theirs[i].value);
  }
  // Short arrays stay on one line.
  EXPECT_NE(text.find("\"anchor_point\": [0, -62]"), std::string::npos) << text;
}

// Built in code with no host or effect module; the z scale of 80 differs from the 100 the reader
// fills in for a two-element scale, so it must be written to survive.
TEST(SceneSaveTest, ASolidSceneSurvivesWritingAndReading) {
  minihost::Project project;
  project.layer().type = minihost::LayerType::kSolid;
  project.layer().solid_width = 33;
  project.layer().solid_height = 44;
  project.layer().solid_color = {1, 2, 3};
  project.layer().scale = minihost::Vec3{50, 50, 80};
  project.comp.transparent = true;
  const std::string text = ravelline_render::SceneText(ravelline_render::ProjectSceneJson(project));
  const auto setup = ravelline_render::ReadSceneSetup(ravelline_render::ParseSceneText(text, "s", "s").json);
  ExpectSameLayer(project.layer(), setup.layer);
  EXPECT_TRUE(setup.comp.transparent);
  // A transparent composition is written as the word in the background key.
  EXPECT_NE(text.find("\"background\": \"transparent\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"text\""), std::string::npos) << "a solid has no text keys";
}

// Hold, linear and eased keys on the layer and the effect are written, read back, and compared
// both as stored keys and as sampled values.
TEST(SceneSaveTest, EasedKeysSurviveWritingAndReading) {
  using minihost::KeyInterpolation;
  using minihost::TemporalEase;
  minihost::Host host;
  ravelline_render::LoadEffectModule(host, RAVELLINE_MODULE_PATH);
  ravelline_render::SetUpEffect(host);
  minihost::Layer& layer = host.project().layer();
  layer.position.keyframes = {{0.0, {10, 20, 0}}, {0.4, {300, 20, 0}}, {1.1, {300, 240, 5}}};
  // Explicit ease pairs with extreme numbers, such as 1e-3 and -0.1, must read back exactly.
  layer.position.interpolation = {KeyInterpolation{false, {}, TemporalEase{812.5, 75}},
                                  KeyInterpolation{false, TemporalEase{-0.1, 0.1}, TemporalEase{1e-3, 100}}};
  layer.rotation.keyframes = {{0.0, 0.0}, {0.5, 90.0}, {1.0, 45.0}, {2.0, 0.0}};
  // Hold, linear and ease for the first three rotation keys; the fourth has no entry, and the
  // expected text below writes it as a plain [2, 0], like the linear key.
  layer.rotation.interpolation = {KeyInterpolation{true, {}, {}}, KeyInterpolation{},
                                  KeyInterpolation{false, minihost::kEaseAtRest, minihost::kEaseAtRest}};
  // The effect side uses the forms the reader takes as a key's third element: a word such as
  // "ease" or "hold", or an object with "in" or "out" pairs; ORDER_MODIFIER keys are given by
  // number.
  const ravelline_render::Json effect = ravelline_render::Json::parse(R"({"effect": {
      "OPACITY": {"keyframes": [[0, 0, "ease"], [0.75, 100, {"in": [33.3, 12.25]}], [1, 50, "hold"], [2, 0]]},
      "FILL_COLOR": {"keyframes": [[0, "#000000", {"out": [400, 60]}], [1, "#5a7800"]]},
      "ORDER_MODIFIER": {"keyframes": [[0, 1, "hold"], [1, 6]]}}})");
  ravelline_render::ApplyEffectValues(effect, host.project().effect());

  const std::string text = ravelline_render::SceneText(ravelline_render::ProjectSceneJson(host.project()));
  const auto reread = ravelline_render::ParseSceneText(text, "saved.json", "saved");
  const auto setup = ravelline_render::ReadSceneSetup(reread.json);
  minihost::Host other;
  ravelline_render::LoadEffectModule(other, RAVELLINE_MODULE_PATH);
  ravelline_render::SetUpEffect(other);
  ravelline_render::ApplyEffectValues(reread.json, other.project().effect());

  ExpectSameLayer(layer, setup.layer);
  const auto& mine = host.project().effect().params;
  const auto& theirs = other.project().effect().params;
  ASSERT_EQ(mine.size(), theirs.size());
  for (size_t i = 1; i < mine.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameAnimation(mine[i].value, theirs[i].value);
  }
  // Samples every 0.05 s over the span of all keys; t gathers rounding as it steps, and exact
  // equality of the interpolated values catches any drift in the saved eases.
  for (double t = 0.0; t <= 2.0; t += 0.05) {
    EXPECT_EQ(layer.position.At(t), setup.layer.position.At(t)) << t;
    EXPECT_EQ(layer.rotation.At(t), setup.layer.rotation.At(t)) << t;
  }
  // The words where they say it all; linear keys carry no third element.
  EXPECT_NE(text.find("[[0, 0, \"hold\"], [0.5, 90], [1, 45, \"ease\"], [2, 0]]"), std::string::npos) << text;
  // A key eased only on its in side is written with "in" alone.
  EXPECT_NE(text.find("[0.75, 100, {\"in\": [33.3, 12.25]}]"), std::string::npos) << text;
  // A popup by the names of its choices.
  EXPECT_NE(text.find("\"ORDER_MODIFIER\": {\"keyframes\": [[0, \"none\", \"hold\"], [1, \"outside-in\"]]}"),
            std::string::npos)
      << text;
}

// A time base that is not the frame rate's default is written back; beside
// it the frame rate only when it is whole, since the base alone says a rate
// such as 30000/1001 exactly.
TEST(SceneSaveTest, ATimeBaseIsWrittenBackUnlessItIsTheFrameRatesDefault) {
  // Each case gives a rate and a base, and whether the saved text should hold each key.
  struct Case {
    double frame_rate;
    std::optional<minihost::TimeBase> base;
    bool base_written;
    bool rate_written;
  };
  // A rate of 30 with base 30/1 and a rate of 24 with base 48000/2000 keep both keys, since those
  // bases differ from the rate's default; 3000/100 for 30 and 29970/1000 for 29.97 are the
  // defaults, so the base is dropped; for 30000/1001 and 25/2 the rate is dropped.
  const Case cases[] = {
      {30000.0 / 1001.0, minihost::TimeBase{30000, 1001}, true, false},
      {12.5, minihost::TimeBase{25, 2}, true, false},
      {30, minihost::TimeBase{30, 1}, true, true},
      {24, minihost::TimeBase{48000, 2000}, true, true},
      {30, minihost::TimeBase{3000, 100}, false, true}, // the default of 30 frames a second
      {29.97, minihost::TimeBase{29970, 1000}, false, true},
      {24, std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame_rate);
    minihost::Project project;
    project.comp.frame_rate = c.frame_rate;
    project.comp.time_base = c.base;
    const std::string text = ravelline_render::SceneText(ravelline_render::ProjectSceneJson(project));
    // Presence is judged by searching the saved text for the quoted key.
    EXPECT_EQ(text.find("\"time_base\"") != std::string::npos, c.base_written) << text;
    EXPECT_EQ(text.find("\"frame_rate\"") != std::string::npos, c.rate_written) << text;
    const auto setup = ravelline_render::ReadSceneSetup(ravelline_render::ParseSceneText(text, "s", "s").json);
    // Compares the effective bases, so a base left out and rebuilt from the rate on reading still
    // matches.
    const minihost::TimeBase read = minihost::CompTimeBase(setup.comp);
    const minihost::TimeBase saved = minihost::CompTimeBase(project.comp);
    EXPECT_EQ(read.scale, saved.scale);
    EXPECT_EQ(read.frame_ticks, saved.frame_ticks);
    // Exact even for 30000/1001 and 12.5, whose rate key is not written and must come from the
    // base.
    EXPECT_EQ(setup.comp.frame_rate, project.comp.frame_rate);
  }
}

// Projects saved before wrote the derived rate beside the base; they still load.
TEST(SceneSaveTest, AnEarlierProjectWithTheDerivedRateStillLoads) {
  // A rate written beside the base that matches its quotient to the last printed digit is accepted
  // rather than reported as disagreeing.
  const auto setup = ravelline_render::ReadSceneSetup(
      ravelline_render::ParseSceneText(R"({"composition": {"frame_rate": 29.97002997002997,
          "time_base": {"ticks_per_second": 30000, "ticks_per_frame": 1001}}})",
                                       "old.json", "old")
          .json);
  // The ticks come from the base as written.
  EXPECT_EQ(minihost::CompTimeBase(setup.comp).scale, 30000u);
  EXPECT_EQ(minihost::CompTimeBase(setup.comp).frame_ticks, 1001);
}

} // namespace
