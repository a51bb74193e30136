// The parameter UI update: first-use fill colour latched by IS_INIT, the
// enabled state that follows AUTO_DETECT_FILL, the visibility of the hidden
// and always-shown parameters, and every error path.
#include "params/update_params_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "minihost/render/param_array.h"
#include "minihost/streams/stream_state.h"
#include "params/param_ids.h"
#include "support/host_fixture.h"
#include "ui_fault_sweep.h"
#include "user_fill_color.h"

namespace {

using namespace ravelline;
using ravelline_test::Field;
using ravelline_test::kInjectedError;
using ravelline_test::kUserBlue;
using ravelline_test::Milestone;
using ravelline_test::Param;
using ravelline_test::ReadParams;

// One parameter's visibility as every update leaves it.
struct Visibility {
  ParamIndex param;
  bool hidden;
};
// What every update leaves, in the order the updates write it.
constexpr Visibility kVisibility[] = {
    {BOUNDS_LEFT, true}, {BOUNDS_TOP, true}, {BOUNDS_RIGHT, true},     {BOUNDS_BOTTOM, true},
    {IS_INIT, true},     {BLUR, false},      {HUE_GROUP_START, false},
};

// Everything an update can change stands the other way before it.
void ArrangeEverythingToChange(minihost::Host& host) {
  // Auto-detection is on, so the update must disable both controls. They start at ui_flags 0 so
  // that the disabling shows. The visibility of each kVisibility row is stored inverted.
  Param(host, AUTO_DETECT_FILL).value.Set({1});
  Param(host, FILL_COLOR).ui_flags = 0;
  Param(host, DETECT_FILL_COLOR).ui_flags = 0;
  for (const Visibility& v : kVisibility) Param(host, v.param).hidden = !v.hidden;
}

// Counts whole log entries equal to call.
long Count(const std::vector<std::string>& log, const std::string& call) {
  return std::count(log.begin(), log.end(), call);
}

// After set-up the instance is already initialised, so IS_INIT is 1 unless a test clears it.
class UpdateParamsUITest : public ravelline_test::EffectHostTest {
 protected:
  // A new instance of the effect on a layer of this colour.
  void NewInstanceOn(minihost::LayerType type, std::array<uint8_t, 3> colour) {
    host.project().layer().type = type;
    // Both the text fill and the solid colour are set, so the layer shows the colour whichever
    // type it is.
    host.project().layer().fill_color = colour;
    host.project().layer().solid_color = colour;
    // Parameter set-up ends with the first UI update, which is where the new instance samples its
    // layer.
    ASSERT_EQ(host.ParamsSetup(), PF_Err_NONE);
  }
  // A project whose instance has not been initialised yet, with a colour the
  // user chose and a red text layer.
  void UninitialisedWithUserColour() {
    // A red layer under a blue FILL_COLOR with the latch at 0: the next update must replace blue
    // with red.
    host.project().layer().fill_color = {255, 0, 0};
    Param(host, FILL_COLOR).value.Set(kUserBlue);
    Param(host, IS_INIT).value.Set({0});
  }
  std::vector<double> FillColor() { return Param(host, FILL_COLOR).value.constant; }
  double IsInit() { return Param(host, IS_INIT).value.constant.at(0); }
  std::vector<std::string> Log() { return host.call_log().Entries(); }
};

TEST_F(UpdateParamsUITest, NewInstanceTakesItsLayersColourAndLatches) {
  struct Case {
    const char* name;
    bool text;
    std::array<uint8_t, 3> colour;
  };
  const Case kCases[] = {
      {"red text", true, {255, 0, 0}},
      {"green text", true, {0, 255, 0}},
      {"magenta text", true, {255, 0, 255}},
      {"solid", false, {10, 200, 30}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    NewInstanceOn(c.text ? minihost::LayerType::kText : minihost::LayerType::kSolid, c.colour);
    const std::vector<double> fill = FillColor();
    ASSERT_EQ(fill.size(), 4u);
    EXPECT_EQ(fill[0], 0.0); // the detected colour carries no alpha
    // The detected channels are compared on the 0 to 255 scale of the layer colour, within 1e-6
    // after dividing both by 255.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(fill[size_t(i) + 1] / 255.0, c.colour[size_t(i)] / 255.0, 1e-6);
    EXPECT_EQ(IsInit(), 1.0);
  }
}

TEST_F(UpdateParamsUITest, LaterUpdatesDoNotSampleAgain) {
  NewInstanceOn(minihost::LayerType::kText, {255, 0, 0});
  // The layer turns blue after latching. The colour must stay red, since no later update renders
  // or writes.
  host.project().layer().fill_color = {0, 0, 255};
  host.call_log().Enable(true);
  for (int update = 0; update < 2; ++update) EXPECT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
  EXPECT_EQ(Count(Log(), "AEGP_RenderAndCheckoutLayerFrame"), 0);
  EXPECT_EQ(Count(Log(), "AEGP_SetStreamValue"), 0);
  EXPECT_EQ(FillColor(), (std::vector<double>{0, 255, 0, 0}));
}

// The hand-set colour survives a changed layer, auto-detection being switched on and off, and an
// update, because the latch is already set.
TEST_F(UpdateParamsUITest, ColourChosenByHandIsNeverOverwritten) {
  NewInstanceOn(minihost::LayerType::kText, {255, 0, 0});
  const std::vector<double> chosen{255, 0, 128, 64};
  ASSERT_EQ(host.SetParam(FILL_COLOR, chosen), PF_Err_NONE);
  host.project().layer().fill_color = {0, 255, 0};
  ASSERT_EQ(host.SetParam(AUTO_DETECT_FILL, {1}), PF_Err_NONE);
  ASSERT_EQ(host.SetParam(AUTO_DETECT_FILL, {0}), PF_Err_NONE);
  ASSERT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
  EXPECT_EQ(FillColor(), chosen);
}

// Only the PF_PUI_DISABLED bit follows AUTO_DETECT_FILL and other bits pass through. SetParam
// alone is expected to apply the change, and STROKE_COLOR shows that the update does not touch
// other colour controls.
TEST_F(UpdateParamsUITest, AutoDetectFillDisablesTheColourAndTheButton) {
  struct Case {
    const char* name;
    double automatic;
    PF_ParamUIFlags before, after;
  };
  // clang-format off
  const Case kCases[] = {
    {"on, enabled before",         1, 0,                                                PF_PUI_DISABLED},
    {"on, other bits kept",        1, PF_PUI_STD_CONTROL_ONLY,                          PF_PUI_DISABLED | PF_PUI_STD_CONTROL_ONLY},
    {"on, disabled before",        1, PF_PUI_DISABLED,                                  PF_PUI_DISABLED},
    {"off, disabled before",       0, PF_PUI_DISABLED,                                  0},
    {"off, other bits kept",       0, PF_PUI_DISABLED | PF_PUI_DONT_ERASE_CONTROL,      PF_PUI_DONT_ERASE_CONTROL},
    {"off, enabled before",        0, 0,                                                0},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Param(host, FILL_COLOR).ui_flags = c.before;
    Param(host, DETECT_FILL_COLOR).ui_flags = c.before;
    Param(host, STROKE_COLOR).ui_flags = c.before; // a colour the update leaves alone
    ASSERT_EQ(host.SetParam(AUTO_DETECT_FILL, {c.automatic}), PF_Err_NONE);
    EXPECT_EQ(Param(host, FILL_COLOR).ui_flags, c.after);
    EXPECT_EQ(Param(host, DETECT_FILL_COLOR).ui_flags, c.after);
    EXPECT_EQ(Param(host, STROKE_COLOR).ui_flags, c.before);
  }
}

TEST_F(UpdateParamsUITest, TurningAutoDetectOffEnablesBothAtTheNextUpdate) {
  ASSERT_EQ(host.SetParam(AUTO_DETECT_FILL, {1}), PF_Err_NONE);
  ASSERT_NE(Param(host, FILL_COLOR).ui_flags & PF_PUI_DISABLED, 0);
  // Stored straight into the project, so no update runs yet and both controls stay disabled until
  // UpdateParamsUI.
  Param(host, AUTO_DETECT_FILL).value.Set({0}); // stored without an update
  EXPECT_NE(Param(host, DETECT_FILL_COLOR).ui_flags & PF_PUI_DISABLED, 0);
  ASSERT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
  EXPECT_EQ(Param(host, FILL_COLOR).ui_flags & PF_PUI_DISABLED, 0);
  EXPECT_EQ(Param(host, DETECT_FILL_COLOR).ui_flags & PF_PUI_DISABLED, 0);
}

// Three starting states and two updates each: the seven kVisibility rows always end as listed,
// DELAY_FRAMES stays hidden, and OPACITY keeps whatever it was stored with.
TEST_F(UpdateParamsUITest, EveryUpdateHidesTheLatchAndBoundsAndShowsBlurAndHue) {
  struct Case {
    const char* name;
    bool everything_hidden; // the stored state of every parameter before
    bool inverted;          // the seven stored the other way round
  };
  const Case kCases[] = {
      {"all shown", false, false},
      {"all hidden", true, false},
      {"stored the other way round", false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (auto& p : host.project().effect().params) p.hidden = c.everything_hidden;
    if (c.inverted) {
      for (const Visibility& v : kVisibility) Param(host, v.param).hidden = !v.hidden;
    }
    Param(host, DELAY_FRAMES).hidden = true; // not the update's to show
    for (int update = 0; update < 2; ++update) {
      SCOPED_TRACE("update " + std::to_string(update + 1));
      ASSERT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
      for (const Visibility& v : kVisibility) EXPECT_EQ(Param(host, v.param).hidden, v.hidden) << v.param;
      EXPECT_TRUE(Param(host, DELAY_FRAMES).hidden);
      EXPECT_EQ(Param(host, OPACITY).hidden, c.everything_hidden);
    }
  }
}

// When the first UI change is refused, no second one is tried, no visibility flag is written and
// the project is left unchanged.
TEST_F(UpdateParamsUITest, FirstUIUpdateRefusedStopsTheUpdate) {
  for (auto& p : host.project().effect().params) p.hidden = false;
  const auto before = ReadParams(host);
  host.call_log().Enable(true);
  host.faults().FailCall("PF_UpdateParamUI", kInjectedError, 1);
  EXPECT_EQ(host.UpdateParamsUI(), kInjectedError);
  EXPECT_EQ(Count(Log(), "PF_UpdateParamUI"), 1);
  EXPECT_EQ(Count(Log(), "AEGP_SetDynamicStreamFlag"), 0);
  EXPECT_EQ(ReadParams(host), before);
}

// Without an effect handle nothing is rendered or updated, and there is no handle to dispose.
TEST_F(UpdateParamsUITest, NoEffectHandleChangesNothing) {
  UninitialisedWithUserColour();
  const auto before = ReadParams(host);
  host.call_log().Enable(true);
  host.faults().FailCall("AEGP_GetNewEffectForEffect", kInjectedError, 1);
  EXPECT_EQ(host.UpdateParamsUI(), kInjectedError);
  EXPECT_EQ(ReadParams(host), before);
  EXPECT_EQ(Count(Log(), "AEGP_RenderAndCheckoutLayerFrame"), 0);
  EXPECT_EQ(Count(Log(), "PF_UpdateParamUI"), 0);
  EXPECT_EQ(Count(Log(), "AEGP_DisposeEffect"), 0);
}

// Each case fails one step of detection, or the latch write. The latch must stay 0 so that the
// next update, with faults cleared, detects again and writes red.
TEST_F(UpdateParamsUITest, FailedDetectionLeavesTheLatchOffAndTheNextUpdateRetries) {
  struct Case {
    const char* call;
    int nth;
  };
  const Case kCases[] = {
      {"AEGP_NewFromUpstreamOfEffect", 1},
      {"AEGP_RenderAndCheckoutLayerFrame", 1},
      {"AEGP_FillOutPFEffectWorld", 1},
      {"AEGP_SetStreamValue", 1},            // the colour
      {"AEGP_GetNewEffectStreamByIndex", 2}, // the latch's stream
      {"AEGP_SetStreamValue", 2},            // the latch
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.call) + " #" + std::to_string(c.nth));
    // Reset for every case, since the previous case's retry has set the latch and the colour.
    UninitialisedWithUserColour();
    host.faults().FailCall(c.call, kInjectedError, c.nth);
    EXPECT_EQ(host.UpdateParamsUI(), kInjectedError);
    EXPECT_EQ(IsInit(), 0.0);
    host.faults().Clear();
    EXPECT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
    EXPECT_EQ(IsInit(), 1.0);
    EXPECT_EQ(FillColor(), (std::vector<double>{0, 255, 0, 0}));
  }
}

// The host refuses a value for a FILL_COLOR with keyframes. The first-use
// detection then fails with the host's code: the update stops before the
// enabled state and the visibility, the latch stays off and the keyframes
// stay. Every later update tries again and is refused again, until the user
// gives FILL_COLOR a colour without keyframes.
TEST_F(UpdateParamsUITest, KeyframedFillColourRefusesTheFirstUseDetection) {
  UninitialisedWithUserColour();
  ArrangeEverythingToChange(host);
  // Two keyframes, at times 0 and 1; the keyframe list must come through every refused update
  // unchanged.
  const std::vector<std::pair<double, std::vector<double>>> keys = {{0.0, {255, 0, 0, 255}}, {1.0, {255, 255, 0, 0}}};
  Param(host, FILL_COLOR).value.keyframes = keys;
  const auto before = ReadParams(host);
  host.call_log().Enable(true);
  for (int update = 1; update <= 2; ++update) {
    SCOPED_TRACE("update " + std::to_string(update));
    EXPECT_EQ(host.UpdateParamsUI(), minihost::kKeyframedStreamRefused);
    EXPECT_EQ(Param(host, FILL_COLOR).value.keyframes, keys);
    EXPECT_EQ(ReadParams(host), before); // the latch, the UI flags and the visibility too
    // The log builds up across updates, so the render count equals the update's number: one render
    // attempt per update.
    EXPECT_EQ(Count(Log(), "AEGP_RenderAndCheckoutLayerFrame"), update);
    EXPECT_EQ(Count(Log(), "PF_UpdateParamUI"), 0);
  }
  // Once FILL_COLOR is set back to a plain colour, the next update detects red and latches.
  Param(host, FILL_COLOR).value.Set(kUserBlue);
  EXPECT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
  EXPECT_EQ(FillColor(), (std::vector<double>{0, 255, 0, 0}));
  EXPECT_EQ(IsInit(), 1.0);
}

// Changes are made on copies: the records the host passed in stay as they were.
TEST_F(UpdateParamsUITest, HostsParameterRecordsAreOnlyRead) {
  UninitialisedWithUserColour();
  Param(host, AUTO_DETECT_FILL).value.Set({1});
  // Builds the same parameter records the host would pass, and snapshots them byte for byte before
  // the call.
  minihost::ParamArray params(host.project().effect(), 0.0, nullptr);
  std::vector<PF_ParamDef> before;
  for (size_t i = 0; i < params.size(); ++i) before.push_back(params[i]);
  // Sets up the host's command records for the direct UpdateParamsUI call below.
  host.PrepareCommandRecords();
  ASSERT_EQ(UpdateParamsUI(&host.in_data(), params.data()), PF_Err_NONE);
  for (size_t i = 0; i < params.size(); ++i) {
    EXPECT_EQ(std::memcmp(&before[i], &params[i], sizeof(PF_ParamDef)), 0) << "parameter " << i;
  }
  // The records are unchanged, yet the project shows the disabling and the latch, so the changes
  // reached the host by another path.
  EXPECT_NE(Param(host, FILL_COLOR).ui_flags & PF_PUI_DISABLED, 0); // the host has the change
  EXPECT_EQ(IsInit(), 1.0);
}

// A release that fails after an earlier error still runs, and the earlier
// error stays the result.
TEST_F(UpdateParamsUITest, EarlierErrorWinsOverAFailingRelease) {
  // A code distinct from kInjectedError, so the result shows which error won.
  constexpr A_Err kRelease = PF_Err_INTERNAL_STRUCT_DAMAGED;
  struct Case {
    bool first_use;
    const char* call;
    int nth;
    const char* release;
    int release_nth;
  };
  // clang-format off
  const Case kCases[] = {
    {false, "AEGP_SetDynamicStreamFlag",        1, "AEGP_DisposeStream", 1}, // hiding a parameter
    {false, "PF_UpdateParamUI",                 1, "AEGP_DisposeEffect", 1},
    {true,  "AEGP_RenderAndCheckoutLayerFrame", 1, "AEGP_Dispose",       1}, // the render options
    {true,  "AEGP_GetType",                     1, "AEGP_CheckinFrame",  1},
    {true,  "AEGP_SetStreamValue",              1, "AEGP_DisposeStream", 1}, // the colour
    {true,  "AEGP_SetStreamValue",              2, "AEGP_DisposeStream", 2}, // the latch
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.call) + " #" + std::to_string(c.nth) + ", then " + c.release);
    // Only first-use cases clear the latch, so that detection runs and its calls can fail.
    if (c.first_use) UninitialisedWithUserColour();
    // Drops the faults left by the previous case.
    host.faults().Clear();
    host.faults().FailCall(c.call, kInjectedError, c.nth);
    host.faults().FailCall(c.release, kRelease, c.release_nth);
    EXPECT_EQ(host.UpdateParamsUI(), kInjectedError);
    // Balanced accounts show that the failing release still handed its handle back.
    EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
  }
}

TEST_F(UpdateParamsUITest, NothingToSampleKeepsTheUsersColourAndStillLatches) {
  UninitialisedWithUserColour();
  // Blanks render to a transparent frame: one render happens, nothing is written to the colour,
  // yet the latch is set.
  host.project().layer().text = "   ";
  host.call_log().Enable(true);
  EXPECT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
  EXPECT_EQ(FillColor(), kUserBlue);
  EXPECT_EQ(IsInit(), 1.0);
  EXPECT_EQ(Count(Log(), "AEGP_RenderAndCheckoutLayerFrame"), 1);
}

TEST_F(UpdateParamsUITest, NewInstanceOnNothingKeepsTheDefaultColour) {
  host.project().layer().text = "   ";
  ASSERT_EQ(host.ParamsSetup(), PF_Err_NONE);
  // The new instance finds nothing to sample, so FILL_COLOR keeps {255, 255, 255, 255} while the
  // latch is still set.
  EXPECT_EQ(FillColor(), (std::vector<double>{255, 255, 255, 255}));
  EXPECT_EQ(IsInit(), 1.0);
}

// ---- every host call and every suite failing in turn

std::vector<Milestone> UIMilestones() {
  // FILL_COLOR's flags change at the first PF_UpdateParamUI and DETECT_FILL_COLOR's at the second.
  // Then the rows of kVisibility are hidden or shown in order, the nth row by the nth
  // AEGP_SetDynamicStreamFlag.
  std::vector<Milestone> m = {{"PF_UpdateParamUI", 1, FILL_COLOR, Field::kUiFlags},
                              {"PF_UpdateParamUI", 2, DETECT_FILL_COLOR, Field::kUiFlags}};
  int row = 0;
  for (const Visibility& v : kVisibility) m.push_back({"AEGP_SetDynamicStreamFlag", ++row, v.param, Field::kHidden});
  return m;
}

ravelline_test::UiScenario FirstUpdate() {
  // On the first update the colour is the first stream write and the latch the second, both before
  // the UI milestones.
  std::vector<Milestone> milestones = {{"AEGP_SetStreamValue", 1, FILL_COLOR, Field::kValue},
                                       {"AEGP_SetStreamValue", 2, IS_INIT, Field::kValue}};
  for (const Milestone& m : UIMilestones()) milestones.push_back(m);
  return {[](minihost::Host& host) {
            // Every field the update writes starts the other way, and the latch is off with a red
            // layer, so every milestone is a visible change.
            ArrangeEverythingToChange(host);
            host.project().layer().fill_color = {255, 0, 0};
            Param(host, FILL_COLOR).value.Set(kUserBlue);
            Param(host, IS_INIT).value.Set({0});
          },
          [](minihost::Host& host) { return host.UpdateParamsUI(); }, milestones};
}

ravelline_test::UiScenario LaterUpdate() {
  // The latch is set from the set-up, so no detection runs and only the UI milestones apply.
  return {&ArrangeEverythingToChange, [](minihost::Host& host) { return host.UpdateParamsUI(); }, UIMilestones()};
}

TEST(UpdateParamsUIFaultTest, FirstUpdateWithEveryHostCallFailingInTurn) {
  ravelline_test::ExpectEveryCallFailureHandled(FirstUpdate());
}

TEST(UpdateParamsUIFaultTest, LaterUpdateWithEveryHostCallFailingInTurn) {
  ravelline_test::ExpectEveryCallFailureHandled(LaterUpdate());
}

TEST(UpdateParamsUIFaultTest, FirstUpdateWithEverySuiteMissingInTurn) {
  // The first update needs ten suites, including the render, world and stream suites used for
  // sampling.
  ravelline_test::ExpectEveryMissingSuiteHandled(FirstUpdate(), {{kAEGPPFInterfaceSuite, 1},
                                                                 {kAEGPEffectSuite, 2},
                                                                 {kAEGPLayerRenderOptionsSuite, 1},
                                                                 {kAEGPRenderSuite, 8},
                                                                 {kAEGPRenderSuite, 3},
                                                                 {kAEGPWorldSuite, 3},
                                                                 {kAEGPStreamSuite, 9},
                                                                 {kPFParamUtilsSuite, 3},
                                                                 {kAEGPStreamSuite, 7},
                                                                 {kAEGPDynamicStreamSuite, 2}});
}

TEST(UpdateParamsUIFaultTest, LaterUpdateWithEverySuiteMissingInTurn) {
  // A later update needs only the five suites used for the enabled state and the visibility.
  ravelline_test::ExpectEveryMissingSuiteHandled(LaterUpdate(), {{kAEGPPFInterfaceSuite, 1},
                                                                 {kAEGPEffectSuite, 2},
                                                                 {kPFParamUtilsSuite, 3},
                                                                 {kAEGPStreamSuite, 7},
                                                                 {kAEGPDynamicStreamSuite, 2}});
}

// Only the first update is swept, since it is the one that makes the detection calls that return
// handles.
TEST(UpdateParamsUIFaultTest, FirstUpdateWithEveryNullHandleInTurn) {
  ravelline_test::ExpectEveryNullHandleHandled(FirstUpdate());
}

} // namespace
