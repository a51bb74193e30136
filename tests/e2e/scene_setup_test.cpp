// The composition, layer and fault plan of a scene, read into the host's project.
#include <gtest/gtest.h>

#include "e2e/scene_text.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace {

using ravelline_render::SceneSetup;
using ravelline_render::SceneValueError;
using ravelline_test::ReadSceneText;

// Joins a SceneValueError's path and message so one substring search checks both; a scene that
// reads without error yields "(no error)", which matches no expected text, and other exception
// types propagate.
std::string ErrorOf(const std::string& text) {
  try {
    ReadSceneText(text);
  } catch (const SceneValueError& e) {
    return e.path() + ": " + e.what();
  }
  return "(no error)";
}

TEST(SceneSetupTest, ReadsEveryKeyOfTheCompositionAndATextLayer) {
  const SceneSetup setup = ReadSceneText(R"({
    "composition": {"width": 640, "height": 360, "frame_rate": 25, "duration": 2.5, "motion_blur": true,
                    "shutter_angle": 90, "shutter_phase": -45, "background": [10, 20, 30]},
    "layer": {"text": "two\nlines", "font": "DejaVu Serif", "font_size": 50, "fill_color": "#ff8000",
              "justification": "right", "line_spacing": 1.5, "frame_margin": 10, "in_point": 0.5,
              "time_stretch": -2, "motion_blur": true,
              "position": {"keyframes": [[0, [10, 20]], [1.5, [30, 40, 5]]]},
              "anchor_point": [1, 2], "scale": [50, 60], "rotation": {"keyframes": [[0, 0], [1, 90]]}}})");
  EXPECT_EQ(setup.comp.width, 640);
  EXPECT_EQ(setup.comp.height, 360);
  EXPECT_EQ(setup.comp.frame_rate, 25.0);
  EXPECT_EQ(setup.comp.duration, 2.5);
  EXPECT_TRUE(setup.comp.motion_blur);
  EXPECT_EQ(setup.comp.shutter_angle, 90.0);
  EXPECT_EQ(setup.comp.shutter_phase, -45.0);
  EXPECT_EQ(setup.comp.background, (std::array<std::uint8_t, 3>{10, 20, 30}));
  // With an RGB background the transparent flag stays false; only the exact word "transparent"
  // sets it.
  EXPECT_FALSE(setup.comp.transparent);
  EXPECT_TRUE(ReadSceneText(R"({"composition": {"background": "transparent"}})").comp.transparent);

  const minihost::Layer& layer = setup.layer;
  EXPECT_EQ(layer.type, minihost::LayerType::kText);
  EXPECT_EQ(layer.text, "two\nlines");
  EXPECT_EQ(layer.font, "DejaVu Serif");
  EXPECT_EQ(layer.font_size, 50.0);
  // The hex pairs ff, 80 and 00 give 255, 128 and 0.
  EXPECT_EQ(layer.fill_color, (std::array<std::uint8_t, 3>{255, 128, 0}));
  EXPECT_EQ(layer.justification, minihost::Justification::kRight);
  EXPECT_EQ(layer.line_spacing, 1.5);
  EXPECT_EQ(layer.in_point, 0.5);
  // A negative time stretch is accepted.
  EXPECT_EQ(layer.time_stretch, -2.0);
  EXPECT_TRUE(layer.motion_blur);
  ASSERT_EQ(layer.position.keyframes.size(), 2u);
  EXPECT_EQ(layer.position.keyframes[1].first, 1.5);
  // The second key gives a z; the first, [10, 20], takes z 0.
  EXPECT_EQ(layer.position.keyframes[1].second, (minihost::Vec3{30, 40, 5}));
  // At 0.75, halfway from 0 to 1.5, each coordinate is the mean of the two keys: (10+30)/2 = 20,
  // (20+40)/2 = 30, (0+5)/2 = 2.5.
  EXPECT_EQ(layer.position.At(0.75), (minihost::Vec3{20, 30, 2.5}));
  EXPECT_EQ(layer.anchor_point.constant, (minihost::Vec3{1, 2, 0}));
  EXPECT_EQ(layer.scale.constant, (minihost::Vec3{50, 60, 100})); // z scale defaults to 100 %
  // Rotation from 0 to 90 over one second is 45 at half a second.
  EXPECT_EQ(layer.rotation.At(0.5), 45.0);
}

// Absent values equal those of a default Project, except the position, which is set to the
// composition's centre.
TEST(SceneSetupTest, MissingValuesTakeTheHostsDefaultsAndTheLayerStandsAtTheCentre) {
  const SceneSetup defaults = ReadSceneText(R"({"composition": {"width": 400, "height": 300}})");
  const minihost::Project host_defaults;
  EXPECT_EQ(defaults.comp.frame_rate, host_defaults.comp.frame_rate);
  EXPECT_EQ(defaults.comp.duration, host_defaults.comp.duration);
  EXPECT_EQ(defaults.layer.text, host_defaults.layer().text);
  EXPECT_EQ(defaults.layer.font, host_defaults.layer().font);
  EXPECT_EQ(defaults.layer.font_size, host_defaults.layer().font_size);
  // Half of 400 by 300, with z 0.
  EXPECT_EQ(defaults.layer.position.constant, (minihost::Vec3{200, 150, 0}));
  // Without a host section the fault plan is empty.
  EXPECT_TRUE(defaults.faults.missing_suites.empty());
  EXPECT_TRUE(defaults.faults.failing_calls.empty());
}

// A solid takes its size and colour from width, height and color; the host section lists suites to
// withhold, by name and version, and calls to fail, by name, code and nth, where nth 0 is
// accepted.
TEST(SceneSetupTest, ReadsASolidLayerAndAFaultPlan) {
  const SceneSetup setup = ReadSceneText(R"({
    "layer": {"type": "solid", "width": 30, "height": 40, "color": "#0000ff"},
    "host": {"missing_suites": [{"name": "PF World Suite", "version": 2}],
             "failing_calls": [{"call": "AEGP_GetLayerFlags", "code": 7, "nth": 0}]}})");
  EXPECT_EQ(setup.layer.type, minihost::LayerType::kSolid);
  EXPECT_EQ(setup.layer.solid_width, 30);
  EXPECT_EQ(setup.layer.solid_height, 40);
  EXPECT_EQ(setup.layer.solid_color, (std::array<std::uint8_t, 3>{0, 0, 255}));
  ASSERT_EQ(setup.faults.missing_suites.size(), 1u);
  EXPECT_EQ(setup.faults.missing_suites[0].name, "PF World Suite");
  EXPECT_EQ(setup.faults.missing_suites[0].version, 2);
  ASSERT_EQ(setup.faults.failing_calls.size(), 1u);
  EXPECT_EQ(setup.faults.failing_calls[0].call, "AEGP_GetLayerFlags");
  EXPECT_EQ(setup.faults.failing_calls[0].code, 7);
  EXPECT_EQ(setup.faults.failing_calls[0].nth, 0);
}

// Each expected string is matched as a part of "path: message", so the form of the path is checked
// too: dots for object keys, [n] for array items and ["weird key"] for a key that is not a plain
// name.
TEST(SceneSetupTest, RejectsValuesOutsideTheirBoundsWithPathAndRange) {
  struct Case {
    const char* scene;
    const char* expected;
  };
  // Among the cases: one past the width limit, a fraction where a whole number is needed, an
  // eight-digit colour with alpha, "Transparent" with a capital, an empty keyframe list, a key
  // time far out of range, and a failing call with code 0 or with no code.
  const Case cases[] = {
      {R"({"composition": {"width": 16385}})", "composition.width: 16385 is outside the valid range from 1 to 16384"},
      {R"({"composition": {"width": 1.5}})", "composition.width: expected a whole number from 1 to 16384, got 1.5"},
      {R"({"composition": {"frame_rate": 0}})", "composition.frame_rate: 0 is outside the valid range from 1 to 999"},
      {R"({"composition": {"duration": 0.01, "frame_rate": 30}})", "composition.duration: a duration of 0.01"},
      {R"({"composition": {"shutter_angle": 721}})", "composition.shutter_angle: 721 is outside"},
      {R"({"composition": {"background": "#00000080"}})", "composition.background: expected an opaque colour"},
      {R"({"composition": {"background": "none"}})", "composition.background: expected \"transparent\" or an opaque"},
      {R"({"composition": {"background": "Transparent"}})", "composition.background: expected \"transparent\""},
      {R"({"composition": {"motion_blur": "yes"}})", "composition.motion_blur: expected true or false"},
      {R"({"layer": []})", "layer: expected an object, got an array of 0"},
      {R"({"layer": {"type": "shape"}})", "layer.type: expected \"text\" or \"solid\""},
      {R"({"layer": {"font_size": 0}})", "layer.font_size: 0 is outside the valid range from 1 to 4096 pixels"},
      {R"({"layer": {"justification": "middle"}})", "layer.justification: expected \"left\", \"center\" or \"right\""},
      {R"({"layer": {"time_stretch": 0.001}})", "layer.time_stretch: a time stretch must be at least 0.01 away"},
      {R"({"layer": {"position": [1]}})", "layer.position: expected a point [x, y] or [x, y, z], got an array of 1"},
      {R"({"layer": {"position": [1, 2e9]}})", "layer.position[1]: 2000000000 is outside"},
      {R"({"layer": {"position": {"keyframes": []}}})", "layer.position.keyframes: expected an array of 1 to 10000"},
      {R"({"layer": {"position": {"keyframes": [[0]]}}})", "layer.position.keyframes[0]: expected a keyframe"},
      {R"({"layer": {"position": {"keyframes": [[0, [1, 2]]], "ease": 1}}})", "layer.position.ease: unknown key"},
      {R"({"layer": {"rotation": {"keyframes": [[1e6, 0]]}}})", "layer.rotation.keyframes[0][0]: 1000000 is outside"},
      {R"({"layer": {"font": ""}})", "layer.font: expected a font family or a font file"},
      {R"({"layer": {"weird key": 1}})", "layer[\"weird key\"]: unknown key"},
      {R"({"host": {"failing_calls": [{"call": "X"}]}})", "host.failing_calls[0]: expected {\"call\""},
      {R"({"host": {"failing_calls": [{"call": "X", "code": 0}]}})", "host.failing_calls[0].code: 0 is outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const std::string error = ErrorOf(c.scene);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// A base fixes the ticks exactly, and the frame rate becomes its quotient; with only a rate given,
// the rate's default base is used.
TEST(SceneSetupTest, ATimeBaseSetsTheFrameRateAndTheHostsTicks) {
  struct Case {
    const char* composition;
    A_u_long scale; // the host's ticks a second and a frame
    A_long frame_ticks;
    double frame_rate;
  };
  // A written 29.97 beside 30000/1001 is accepted, and the rate read is the quotient, not 29.97;
  // 24 frames a second gives 2400 ticks a second and 100 a frame, and 29.97 gives 29970 and 1000.
  const Case cases[] = {
      {R"({"time_base": {"ticks_per_second": 30000, "ticks_per_frame": 1001}})", 30000, 1001, 30000.0 / 1001.0},
      {R"({"time_base": {"ticks_per_second": 30000, "ticks_per_frame": 1001}, "frame_rate": 29.97})", 30000, 1001,
       30000.0 / 1001.0},
      {R"({"frame_rate": 25, "time_base": {"ticks_per_second": 25, "ticks_per_frame": 1}})", 25, 1, 25.0},
      // Without a time base, today's base of the frame rate.
      {R"({"frame_rate": 24})", 2400, 100, 24.0},
      {R"({"frame_rate": 29.97})", 29970, 1000, 29.97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.composition);
    const SceneSetup setup = ReadSceneText(std::string(R"({"composition": )") + c.composition + "}");
    const minihost::TimeBase base = minihost::CompTimeBase(setup.comp);
    EXPECT_EQ(base.scale, c.scale);
    EXPECT_EQ(base.frame_ticks, c.frame_ticks);
    // A derived rate is compared within a few ulps, since it comes from a division.
    EXPECT_DOUBLE_EQ(setup.comp.frame_rate, c.frame_rate);
  }
  const SceneSetup ntsc = ReadSceneText(
      R"({"composition": {"time_base": {"ticks_per_second": 30000, "ticks_per_frame": 1001}, "duration": 2}})");
  // 2 s at 30000/1001 frames a second is about 59.94 frames, counted as 59.
  EXPECT_EQ(minihost::FrameCount(ntsc.comp), 59); // 2 s of 29.97 frames
  // Frame 59 starts at tick 59 × 1001 = 59059.
  EXPECT_EQ(minihost::CompTimeOfFrame(ntsc.comp, 59).value, 59059);
}

// Rejections cover the base's shape, each count's whole-number range, the rate the two counts
// give, a rate that disagrees with the base, and frame times that overflow.
TEST(SceneSetupTest, RejectsATimeBaseThatIsNotWholeOutOfRangeOrDisagrees) {
  struct Case {
    const char* composition;
    const char* expected;
  };
  // 30000/1 = 30000 and 1/2 = 0.5 fall outside 1 to 999 frames a second; 30 disagrees with
  // 30000/1001 ≈ 29.97; 3 s at 2000000000/100000000 = 20 frames a second is 60 frames ending at 60
  // × 100000000 = 6000000000 ticks; 500 frames a second for 86400 s at 100 ticks a frame ends at
  // 4320000000.
  const Case cases[] = {
      {R"({"time_base": 30})", "composition.time_base: expected an object, got 30"},
      {R"({"time_base": {"ticks_per_second": 30}})", "composition.time_base: expected {\"ticks_per_second\""},
      {R"({"time_base": {"ticks_per_second": 30, "ticks_per_frame": 1, "ticks": 2}})",
       "composition.time_base.ticks: unknown key"},
      {R"({"time_base": {"ticks_per_second": 30.5, "ticks_per_frame": 1}})",
       "composition.time_base.ticks_per_second: expected a whole number from 1 to 2147483647, got 30.5"},
      {R"({"time_base": {"ticks_per_second": 30, "ticks_per_frame": 0}})",
       "composition.time_base.ticks_per_frame: 0 is outside the valid range from 1 to 2147483647"},
      {R"({"time_base": {"ticks_per_second": 2147483648, "ticks_per_frame": 1}})",
       "composition.time_base.ticks_per_second: 2147483648 is outside the valid range from 1 to 2147483647"},
      {R"({"time_base": {"ticks_per_second": 30000, "ticks_per_frame": 1}})",
       "composition.time_base: 30000 ticks a second and 1 a frame is 30000 frames per second, outside the valid "
       "range from 1 to 999"},
      {R"({"time_base": {"ticks_per_second": 1, "ticks_per_frame": 2}})",
       "composition.time_base: 1 ticks a second and 2 a frame is 0.5 frames per second, outside"},
      {R"({"frame_rate": 30, "time_base": {"ticks_per_second": 30000, "ticks_per_frame": 1001}})",
       "composition.frame_rate: 30 frames per second disagrees with time_base (30000 ticks a second and 1001 a "
       "frame: 29.97002997 frames per second)"},
      // Every frame time must fit the host's 32-bit times: 60 frames of 10^8 ticks do not.
      {R"({"duration": 3, "time_base": {"ticks_per_second": 2000000000, "ticks_per_frame": 100000000}})",
       "composition.time_base: the composition's 60 frames of 100000000 ticks end at tick 6000000000, past the "
       "host's 32-bit times"},
      // Nor may today's base of a high rate over a long duration.
      {R"({"frame_rate": 500, "duration": 86400})",
       "composition.duration: the composition's 43200000 frames of 100 ticks end at tick 4320000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.composition);
    const std::string error = ErrorOf(std::string(R"({"composition": )") + c.composition + "}");
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(SceneSetupTest, BoundsTheTextOfATextLayer) {
  // One byte past the 10000-byte limit.
  const std::string long_text = R"({"layer": {"text": ")" + std::string(10001, 'a') + "\"}}";
  EXPECT_NE(ErrorOf(long_text).find("layer.text: the string is 10001 bytes long; at most 10000"), std::string::npos);
  std::string many_lines;
  // Each C++ "a\\n" puts a backslash escape into the JSON, which is read as a newline, so 1001
  // repeats give more than 1000 lines.
  for (int i = 0; i < 1001; ++i) many_lines += "a\\n";
  const std::string lines_scene = R"({"layer": {"text": ")" + many_lines + "\"}}";
  EXPECT_NE(ErrorOf(lines_scene).find("layer.text: the text has more than 1000 lines"), std::string::npos);
}

// A parented layer without a position stands where it would unparented: its
// anchor lands on the composition's centre at its in point, whatever the
// parent's transform there; a position given stays as given.
TEST(SceneSetupTest, AParentedLayerWithoutAPositionStandsAtTheCompositionsCentreAtItsInPoint) {
  // Each case gives the null parent rig different keys; title has no position, while kept has [5,
  // 6].
  struct Case {
    const char* name;
    const char* rig; // the parent's keys
    double in_point;
  };
  const Case cases[] = {
      {"Moved", R"("position": [40, 30])", 0.0},
      {"ScaledAndTurned", R"("position": [300, 20], "scale": [50, 200], "rotation": 30, "anchor_point": [7, 9])", 0.0},
      {"MovingAtTheInPoint", R"("position": {"keyframes": [[0, [0, 0]], [2, [200, 100]]]})", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // rig comes after its children in the array, so parents are found by name whatever the order;
    // std::to_string writes the in point as 0.000000 or 1.000000, both valid JSON numbers.
    const std::string text = std::string(R"({"composition": {"width": 320, "height": 180, "duration": 2},
      "layers": [{"name": "title", "text": "Hi", "parent": "rig", "in_point": )") +
                             std::to_string(c.in_point) + R"(},
                 {"name": "kept", "text": "Hi", "parent": "rig", "position": [5, 6]},
                 {"name": "rig", "type": "null", )" +
                             c.rig + "}]}";
    const auto setup = ReadSceneText(text);
    const minihost::Layer& title = *setup.comp.FindLayer("title");
    // The centre of 320 by 180 is (160, 90); in MovingAtTheInPoint the rig stands at (100, 50) at
    // t = 1, halfway along its keys, and title must still land on the centre. EXPECT_NEAR allows
    // for rounding through the parent's scale and rotation.
    const minihost::Vec3 anchor = minihost::AnchorInCompAt(setup.comp, title, c.in_point);
    EXPECT_NEAR(anchor[0], 160.0, 1e-6);
    EXPECT_NEAR(anchor[1], 90.0, 1e-6);
    // Read as the layer's own transform at time 0, the given position is unchanged, so the
    // centring applies only to layers without a position.
    const minihost::Vec3 kept = minihost::LayerTransformAt(*setup.comp.FindLayer("kept"), 0.0).position;
    EXPECT_EQ(kept[0], 5.0);
    EXPECT_EQ(kept[1], 6.0);
  }
}

} // namespace
