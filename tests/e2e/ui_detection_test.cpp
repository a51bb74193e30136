// The built module answering the host's UI commands: a new instance takes its
// text's colour and latches, the button detects again, AUTO_DETECT_FILL
// disables the colour controls, the hidden parameters stay hidden, a
// FILL_COLOR with keyframes keeps them, and a missing suite is reported
// without leaving anything behind. Parameters are found by their disk ids, as
// saved projects find them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "minihost/host.h"
#include "minihost/streams/stream_state.h"
#include "tools/ravelline_render/scene/param_names.h"

namespace {

class UiDetectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.LoadModule(RAVELLINE_MODULE_PATH);
    ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
    host.project().layer().text = "Ravelline";
    host.project().layer().fill_color = {255, 0, 0};
    ASSERT_EQ(host.ParamsSetup(), PF_Err_NONE); // ends with the first UI update
  }
  void TearDown() override { EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary(); }

  PF_ParamIndex Index(const char* identifier) {
    const auto disk_id = ravelline_render::ParamDiskId(identifier);
    EXPECT_TRUE(disk_id.has_value()) << identifier;
    const auto& params = host.project().effect().params;
    for (size_t i = 1; i < params.size(); ++i) {
      if (params[i].def.uu.id == disk_id) return PF_ParamIndex(i);
    }
    ADD_FAILURE() << identifier << " not declared";
    return 0;
  }
  minihost::EffectParam& Param(const char* identifier) {
    return host.project().effect().params.at(size_t(Index(identifier)));
  }

  minihost::Host host;
};

TEST_F(UiDetectionTest, NewInstanceTakesItsTextsColourAndTheButtonTakesItAgain) {
  EXPECT_EQ(Param("FILL_COLOR").value.constant, (std::vector<double>{0, 255, 0, 0}));
  EXPECT_EQ(Param("IS_INIT").value.constant, std::vector<double>{1});

  host.project().layer().fill_color = {0, 0, 255};
  ASSERT_EQ(host.UpdateParamsUI(), PF_Err_NONE); // latched: no second detection
  EXPECT_EQ(Param("FILL_COLOR").value.constant, (std::vector<double>{0, 255, 0, 0}));

  ASSERT_EQ(host.PressButton(Index("DETECT_FILL_COLOR")), PF_Err_NONE);
  EXPECT_EQ(Param("FILL_COLOR").value.constant, (std::vector<double>{0, 0, 0, 255}));
}

TEST_F(UiDetectionTest, ControlsFollowAutoDetectAndHiddenParametersStayHidden) {
  struct Visibility {
    const char* identifier;
    bool hidden;
  };
  const Visibility kVisibility[] = {
      {"BOUNDS_LEFT", true}, {"BOUNDS_TOP", true}, {"BOUNDS_RIGHT", true},     {"BOUNDS_BOTTOM", true},
      {"IS_INIT", true},     {"BLUR", false},      {"HUE_GROUP_START", false},
  };
  for (double automatic : {1.0, 0.0}) {
    SCOPED_TRACE(automatic);
    ASSERT_EQ(host.SetParam(Index("AUTO_DETECT_FILL"), {automatic}), PF_Err_NONE);
    const bool disabled = automatic == 1.0;
    EXPECT_EQ((Param("FILL_COLOR").ui_flags & PF_PUI_DISABLED) != 0, disabled);
    EXPECT_EQ((Param("DETECT_FILL_COLOR").ui_flags & PF_PUI_DISABLED) != 0, disabled);
    for (const Visibility& v : kVisibility) EXPECT_EQ(Param(v.identifier).hidden, v.hidden) << v.identifier;
  }
}

// The host refuses a value for a FILL_COLOR with keyframes: the first-use
// detection and the button both report its code, and the keyframes stay.
TEST_F(UiDetectionTest, KeyframedFillColourRefusesTheDetectedColour) {
  const std::vector<std::pair<double, std::vector<double>>> keys = {{0.0, {255, 0, 0, 255}}, {1.0, {255, 255, 255, 0}}};
  Param("FILL_COLOR").value.keyframes = keys;
  Param("IS_INIT").value.Set({0});
  EXPECT_EQ(host.UpdateParamsUI(), minihost::kKeyframedStreamRefused);
  EXPECT_EQ(Param("IS_INIT").value.constant, std::vector<double>{0});
  EXPECT_EQ(host.PressButton(Index("DETECT_FILL_COLOR")), minihost::kKeyframedStreamRefused);
  EXPECT_EQ(Param("FILL_COLOR").value.keyframes, keys);
}

TEST_F(UiDetectionTest, MissingRenderSuiteIsReportedAndNothingIsLeftBehind) {
  host.project().layer().fill_color = {0, 255, 0};
  host.faults().MakeSuiteUnavailable(kAEGPRenderSuite, 8);
  EXPECT_EQ(host.PressButton(Index("DETECT_FILL_COLOR")), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(Param("FILL_COLOR").value.constant, (std::vector<double>{0, 255, 0, 0}));
}

} // namespace
