// Keyframe interpolations in scene files: each form read into the host's
// keys, bad ones refused with their path, and an eased effect value reaching
// the module at its units' delayed times.
#include "tools/ravelline_render/scene/scene_keyframes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/render_module_support.h"
#include "e2e/scene_text.h"
#include "minihost/streams/stream_values.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/scene_document.h"

namespace {

using minihost::KeyInterpolation;
using minihost::TemporalEase;
using ravelline_render::Json;
using ravelline_render::SceneValueError;
using ravelline_test::ReadSceneText;

TEST(SceneKeyframesTest, ReadsEveryInterpolationForm) {
  struct Case {
    const char* element; // the keyframe's third element, or "" for none
    KeyInterpolation expected;
  };
  const Case cases[] = {
      {"", KeyInterpolation{}},
      {R"("linear")", KeyInterpolation{}},
      {R"("hold")", KeyInterpolation{true, {}, {}}},
      {R"("ease")", KeyInterpolation{false, TemporalEase{0, 33.333}, TemporalEase{0, 33.333}}},
      {R"({"in": [12.5, 50], "out": [-3, 100]})",
       KeyInterpolation{false, TemporalEase{12.5, 50}, TemporalEase{-3, 100}}},
      {R"({"out": [0, 0.1]})", KeyInterpolation{false, {}, TemporalEase{0, 0.1}}}, // the in side stays linear
      {R"({})", KeyInterpolation{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const std::string key = std::string("[0, 5") + (*c.element ? std::string(", ") + c.element : "") + "]";
    const auto setup = ReadSceneText(R"({"layer": {"rotation": {"keyframes": [)" + key + R"(, [1, 10]]}}})");
    ASSERT_EQ(setup.layer.rotation.keyframes.size(), 2u);
    EXPECT_EQ(setup.layer.rotation.keyframes[0], (std::pair<double, double>{0, 5}));
    EXPECT_EQ(setup.layer.rotation.InterpolationOf(0), c.expected);
    EXPECT_EQ(setup.layer.rotation.InterpolationOf(1), KeyInterpolation{});
  }
}

TEST(SceneKeyframesTest, RefusesBadInterpolationsAtTheirPath) {
  const std::string forms =
      R"(expected "linear", "hold", "ease" or {"in": [speed, influence], "out": [speed, influence]}, got )";
  struct Case {
    const char* keyframes;
    std::string expected;
  };
  const Case cases[] = {
      {R"([[0, 0, "fast"]])", "layer.rotation.keyframes[0][2]: " + forms + "the string \"fast\""},
      {R"([[0, 0, "Hold"]])", "layer.rotation.keyframes[0][2]: " + forms + "the string \"Hold\""},
      {R"([[0, 0], [1, 0, 2]])", "layer.rotation.keyframes[1][2]: " + forms + "2"},
      {R"([[0, 0, ["ease"]]])", "layer.rotation.keyframes[0][2]: " + forms + "an array of 1"},
      {R"([[0, 0, "ease", 1]])",
       "layer.rotation.keyframes[0]: expected a keyframe [time, value] or [time, value, interpolation], got an array "
       "of 4"},
      {R"([[0, 0, {"speed": 1}]])", "layer.rotation.keyframes[0][2].speed: unknown key (expected one of: in, out)"},
      {R"([[0, 0, {"in": [0]}]])", "layer.rotation.keyframes[0][2].in: expected [speed, influence], got an array of 1"},
      {R"([[0, 0, {"out": 5}]])", "layer.rotation.keyframes[0][2].out: expected [speed, influence], got 5"},
      {R"([[0, 0, {"out": [0, 0]}]])",
       "layer.rotation.keyframes[0][2].out[1]: 0 is outside the valid range from 0.1 to 100 percent"},
      {R"([[0, 0, {"in": [0, 100.5]}]])",
       "layer.rotation.keyframes[0][2].in[1]: 100.5 is outside the valid range from 0.1 to 100 percent"},
      {R"([[0, 0, {"in": [2e9, 50]}]])",
       "layer.rotation.keyframes[0][2].in[0]: 2000000000 is outside the valid range from -1000000000 to 1000000000 "
       "units per second"},
      {R"([[0, 0, {"in": ["x", 50]}]])", "layer.rotation.keyframes[0][2].in[0]: expected a number from -1000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyframes);
    std::string error = "(no error)";
    try {
      ReadSceneText(std::string(R"({"layer": {"rotation": {"keyframes": )") + c.keyframes + "}}}");
    } catch (const SceneValueError& e) {
      error = e.path() + ": " + e.what();
    }
    EXPECT_EQ(error.substr(0, c.expected.size()), c.expected);
  }
}

class EasedEffectValuesTest : public ravelline_e2e::RenderModuleTest {
 protected:
  void Apply(const std::string& effect_json) {
    ravelline_render::ApplyEffectValues(Json::parse("{\"effect\": " + effect_json + "}"), host.project().effect());
  }
  const minihost::EffectParam& Param(const char* identifier) {
    return host.project().effect().params.at(
        size_t(std::max(1, ravelline_render::DeclaredParamIndex(host.project().effect(), identifier))));
  }
};

TEST_F(EasedEffectValuesTest, EffectParametersReadTheirInterpolations) {
  Apply(R"({"OPACITY": {"keyframes": [[0, 0, {"out": [0, 50]}], [1, 100]]},
            "FILL_COLOR": {"keyframes": [[0, "#000000", "ease"], [1, "#5a7800", "ease"]]},
            "ORDER_MODIFIER": {"keyframes": [[0, 1, "ease"], [1, 6, "ease"]]}})");
  // OPACITY: out at rest pulling half the second, in linear (100/s, a third):
  // controls (0, 0), (0.5, 0), (2/3, 100 - 100/3), (1, 100). At u = 0.5 the
  // time is 3 (0.5) 0.125 + 3 (2/3) 0.125 + 0.125 = 0.5625 and the value
  // 3 (200/3) 0.125 + 100 (0.125) = 37.5.
  EXPECT_NEAR(Param("OPACITY").value.At(0.5625)[0], 37.5, 1e-6);
  // FILL_COLOR {a, r, g, b} runs 150 levels from black to (90, 120, 0); a
  // quarter of the time into "ease" covers about 15.625 % of it (exactly so
  // at a third's influence; 33.333 % moves it by less than 0.001).
  const std::vector<double> colour = Param("FILL_COLOR").value.At(0.25);
  EXPECT_NEAR(colour[1], 90 * 0.15625, 1e-2);
  EXPECT_NEAR(colour[2], 120 * 0.15625, 1e-2);
  // A popup holds whatever its keys say.
  EXPECT_EQ(Param("ORDER_MODIFIER").value.At(0.99), std::vector<double>{1});
}

// "H I T" at 0.5 s with a delay of 7.5 frames (0.25 s) a unit: H shows
// OPACITY at 0.5 s, I at 0.25 s and T at 0 s. Eased from 0 to 100 over one
// second, that is 50 % at 0.5 s by symmetry and about 15.625 % at 0.25 s
// (a third's influence makes the time polynomial the identity; the value's
// controls 0, 0, 100, 100 at u = 0.25 give 100 (3 u^2 (1 - u) + u^3)).
// Linear keys would give 25 % there.
TEST_F(EasedEffectValuesTest, UnitsTakeTheEasedOpacityAtTheirDelayedTimes) {
  Apply(R"({"DELAY_FRAMES": 7.5, "OPACITY": {"keyframes": [[0, 0, "ease"], [1, 100, "ease"]]}})");
  const minihost::EffectParam& opacity = Param("OPACITY");
  AEGP_StreamVal2 value{};
  ASSERT_TRUE(minihost::StreamValueAt(opacity, 0.25, &value));
  EXPECT_NEAR(value.one_d, 15.625, 1e-3);
  ASSERT_TRUE(minihost::StreamValueAt(opacity, 0.5, &value));
  EXPECT_NEAR(value.one_d, 50.0, 1e-9);

  const minihost::FrameResult frame = Render(15); // 0.5 s at 30 frames a second
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  const ravelline_e2e::Pixels pixels = ravelline_e2e::PixelsOf(*frame.layer_output);
  const A_long width = frame.layer_output->width();
  const auto runs = ravelline_e2e::CoveredColumnRuns(pixels, width, PF_Pixel8{0, 0, 0, 0});
  ASSERT_EQ(runs.size(), 2u) << "H and I show; T is at 0 %";
  // A unit's most covered pixel carries its opacity: 255 * percent / 100,
  // truncated: 127 for 50 %, 39 for 15.625 % (63 if it were linear).
  const int expected[] = {127, 39};
  for (size_t i = 0; i < runs.size(); ++i) {
    int peak = 0;
    for (size_t p = 0; p < pixels.size(); ++p) {
      const A_long x = A_long(p % size_t(width));
      if (x >= runs[i].first && x < runs[i].second) peak = std::max(peak, int(pixels[p].alpha));
    }
    EXPECT_NEAR(peak, expected[i], 1) << "unit " << i;
  }
  EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
}

} // namespace
