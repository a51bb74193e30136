// The detect-fill-colour button: a press samples the layer upstream of the
// effect into FILL_COLOR; a change reported for any other parameter does
// nothing but take and give back the effect handle.
#include "params/user_changed_param.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "minihost/streams/stream_state.h"
#include "params/param_ids.h"
#include "support/host_fixture.h"
#include "ui_fault_sweep.h"
#include "user_fill_color.h"

namespace {

using namespace ravelline;
using ravelline_test::Field;
using ravelline_test::kUserBlue;
using ravelline_test::Param;
using ravelline_test::ReadParams;

class UserChangedParamTest : public ravelline_test::EffectHostTest {
 protected:
  void SetUp() override {
    EffectHostTest::SetUp();
    // Seeding FILL_COLOR with kUserBlue {255, 0, 0, 255} lets each test tell a press that
    // overwrote the colour from one that left it alone, because every colour the tests expect to
    // detect starts with 0.
    Param(host, FILL_COLOR).value.Set(kUserBlue);
  }
  // The constant value of FILL_COLOR as alpha, red, green, blue, the order the expectations below
  // are written in.
  std::vector<double> FillColor() { return Param(host, FILL_COLOR).value.constant; }
};

TEST_F(UserChangedParamTest, ButtonTakesTheLayersColourAsItStandsNow) {
  struct Case {
    const char* name;
    minihost::LayerType type;
    std::array<uint8_t, 3> colour;
  };
  const Case kCases[] = {
      {"red text", minihost::LayerType::kText, {255, 0, 0}},
      {"cyan text", minihost::LayerType::kText, {0, 255, 255}},
      {"solid", minihost::LayerType::kSolid, {90, 40, 220}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.project().layer().type = c.type;
    host.project().layer().fill_color = c.colour;
    host.project().layer().solid_color = c.colour;
    const auto before = ReadParams(host);
    EXPECT_EQ(host.PressButton(DETECT_FILL_COLOR), PF_Err_NONE);
    // The detected colour is stored with alpha 0 followed by the layer's red, green and blue; for
    // "red text" that is {0, 255, 0, 0}.
    EXPECT_EQ(FillColor(), (std::vector<double>{0, double(c.colour[0]), double(c.colour[1]), double(c.colour[2])}));
    auto unchanged = ReadParams(host);
    // Copying the old FILL_COLOR back into the new read leaves every other parameter to be
    // compared.
    unchanged[FILL_COLOR] = before[FILL_COLOR];
    EXPECT_EQ(unchanged, before); // the latch, the UI flags and the visibility stay
  }
}

TEST_F(UserChangedParamTest, ButtonOnATransparentLayerKeepsTheColour) {
  // Text of only spaces gives the transparent layer the test names; the press still returns no
  // error, and FILL_COLOR keeps kUserBlue.
  host.project().layer().text = "   ";
  EXPECT_EQ(host.PressButton(DETECT_FILL_COLOR), PF_Err_NONE);
  EXPECT_EQ(FillColor(), kUserBlue);
}

// The host refuses a value for a FILL_COLOR with keyframes: the press
// reports the host's code, and the keyframes and everything else stay.
TEST_F(UserChangedParamTest, ButtonOnAKeyframedColourIsRefusedAndTheKeyframesStay) {
  host.project().layer().fill_color = {255, 0, 0};
  const std::vector<std::pair<double, std::vector<double>>> keys = {{0.0, {255, 0, 0, 255}}, {2.0, {255, 0, 255, 0}}};
  Param(host, FILL_COLOR).value.keyframes = keys;
  const auto before = ReadParams(host);
  // The host's refusal code comes back from the press unchanged, not replaced by PF_Err_NONE.
  EXPECT_EQ(host.PressButton(DETECT_FILL_COLOR), minihost::kKeyframedStreamRefused);
  EXPECT_EQ(Param(host, FILL_COLOR).value.keyframes, keys);
  EXPECT_EQ(ReadParams(host), before);
}

TEST_F(UserChangedParamTest, AnyOtherParameterChangesNothing) {
  host.project().layer().fill_color = {255, 0, 0};
  // Every parameter index except the button is pressed in turn against the same red layer; each
  // press must leave all parameters as they were.
  for (int index = 0; index < PARAM_COUNT; ++index) {
    if (index == DETECT_FILL_COLOR) continue;
    SCOPED_TRACE("parameter " + std::to_string(index));
    const auto before = ReadParams(host);
    // The log is cleared and enabled only around the press, so it holds just that press's calls.
    host.call_log().Clear();
    host.call_log().Enable(true);
    EXPECT_EQ(host.PressButton(index), PF_Err_NONE);
    host.call_log().Enable(false);
    EXPECT_EQ(ReadParams(host), before);
    // Suite acquisitions are left out; what remains must be exactly one effect handle taken and
    // given back.
    EXPECT_EQ(host.call_log().EntriesWithoutSuites(),
              (std::vector<std::string>{"AEGP_GetNewEffectForEffect", "AEGP_DisposeEffect"}));
    // Balanced accounting means nothing the press acquired from the host is still held afterwards.
    EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
  }
}

// Indices outside the parameter list, which a host would not send, and no
// extra record at all.
TEST_F(UserChangedParamTest, IndicesOutsideTheListChangeNothing) {
  const auto before = ReadParams(host);
  // One below the first index, one past the last, and one far out of range.
  for (PF_ParamIndex index : {PF_ParamIndex(-1), PF_ParamIndex(PARAM_COUNT), PF_ParamIndex(1000)}) {
    SCOPED_TRACE(index);
    // The records are prepared again before each direct call, because these calls skip
    // PressButton.
    host.PrepareCommandRecords();
    PF_UserChangedParamExtra extra{index};
    EXPECT_EQ(UserChangedParam(&host.in_data(), &extra), PF_Err_NONE);
  }
  host.PrepareCommandRecords();
  // A null extra record must also return no error.
  EXPECT_EQ(UserChangedParam(&host.in_data(), nullptr), PF_Err_NONE);
  EXPECT_EQ(ReadParams(host), before);
}

TEST_F(UserChangedParamTest, NoEffectHandleMeansNoDetection) {
  host.project().layer().fill_color = {255, 0, 0};
  host.call_log().Enable(true);
  // Failing the first call means no effect handle exists.
  host.faults().FailCall("AEGP_GetNewEffectForEffect", ravelline_test::kInjectedError);
  // The press returns the injected code unchanged, and the log shows that no dispose or other call
  // follows.
  EXPECT_EQ(host.PressButton(DETECT_FILL_COLOR), ravelline_test::kInjectedError);
  EXPECT_EQ(FillColor(), kUserBlue);
  EXPECT_EQ(host.call_log().EntriesWithoutSuites(), (std::vector<std::string>{"AEGP_GetNewEffectForEffect"}));
}

// ---- every host call and every suite failing in turn

ravelline_test::UiScenario Press(int index) {
  // Only the button scenario names a milestone, the AEGP_SetStreamValue that writes FILL_COLOR's
  // value; other parameters write nothing.
  std::vector<ravelline_test::Milestone> milestones;
  if (index == DETECT_FILL_COLOR) milestones.push_back({"AEGP_SetStreamValue", 1, FILL_COLOR, Field::kValue});
  // The setup lambda resets the layer colour and FILL_COLOR, so every injected failure starts from
  // the same state.
  return {[](minihost::Host& host) {
            host.project().layer().fill_color = {255, 0, 0};
            Param(host, FILL_COLOR).value.Set(kUserBlue);
          },
          [index](minihost::Host& host) { return host.PressButton(index); }, milestones};
}

TEST(UserChangedParamFaultTest, ButtonWithEveryHostCallFailingInTurn) {
  ravelline_test::ExpectEveryCallFailureHandled(Press(DETECT_FILL_COLOR));
}

TEST(UserChangedParamFaultTest, OtherParameterWithEveryHostCallFailingInTurn) {
  ravelline_test::ExpectEveryCallFailureHandled(Press(AUTO_DETECT_FILL));
}

TEST(UserChangedParamFaultTest, ButtonWithEverySuiteMissingInTurn) {
  // These suites and versions are the ones the button path acquires.
  ravelline_test::ExpectEveryMissingSuiteHandled(Press(DETECT_FILL_COLOR), {{kAEGPPFInterfaceSuite, 1},
                                                                            {kAEGPEffectSuite, 3},
                                                                            {kAEGPLayerRenderOptionsSuite, 1},
                                                                            {kAEGPRenderSuite, 8},
                                                                            {kAEGPRenderSuite, 3},
                                                                            {kAEGPWorldSuite, 3},
                                                                            {kAEGPStreamSuite, 9}});
}

TEST(UserChangedParamFaultTest, OtherParameterWithEverySuiteMissingInTurn) {
  ravelline_test::ExpectEveryMissingSuiteHandled(Press(AUTO_DETECT_FILL),
                                                 {{kAEGPPFInterfaceSuite, 1}, {kAEGPEffectSuite, 3}});
}

TEST(UserChangedParamFaultTest, ButtonWithEveryNullHandleInTurn) {
  ravelline_test::ExpectEveryNullHandleHandled(Press(DETECT_FILL_COLOR));
}

} // namespace
