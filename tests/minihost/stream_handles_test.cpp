// Effect references, streams and stream values as counted handles; the
// faults a test can inject into each call; the hidden and UI flags the host
// keeps per parameter; and the layer's own transform streams.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "minihost/host.h"
#include "minihost/render/param_array.h"
#include "minihost/text/layer_handles.h"
#include "stream_test_support.h"

namespace minihost {
namespace {

using minihost_test::AcquiredSuite;
using minihost_test::AddParam;
using minihost_test::HandleReport;

// Tests the host's accounting of effect references, streams and stream values, and also parameter
// flags and layer transform streams. The fixture adds a float slider at 25 as parameter 1 and a
// checkbox as parameter 2, and sets the frame rate to 30 to match the 30-unit times used here.
// NewEffect and NewStream wrap the calls that open handles. Each handle is counted under
// "effect_ref", "stream" or "stream_value" until it is disposed. A second dispose or a handle the
// host never gave out is refused and recorded as a violation, while null arguments are refused
// without one. Fault injection by call name reaches each call.
class StreamHandlesTest : public ::testing::Test {
 protected:
  StreamHandlesTest() {
    // With a rate of 30, zero {0, 30} is frame 0, and half {15, 30} in the transform test is 0.5
    // s.
    host.project().comp.frame_rate = 30;
    AddParam(host, PF_Param_FLOAT_SLIDER, {25});
    // With these two parameters, index 3 is already past the end, as
    // StreamIndexIsCheckedAgainstTheParameters expects.
    AddParam(host, PF_Param_CHECKBOX, {0});
  }

  // A failed call returns null to the test rather than stopping it.
  AEGP_EffectRefH NewEffect() {
    AEGP_EffectRefH effect = nullptr;
    EXPECT_EQ(effects->AEGP_GetNewEffectForEffect(0, host.effect_ref(), &effect), A_Err_NONE);
    return effect;
  }
  AEGP_StreamRefH NewStream(AEGP_EffectRefH effect, PF_ParamIndex index) {
    AEGP_StreamRefH stream = nullptr;
    EXPECT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream), A_Err_NONE);
    return stream;
  }

  Host host;
  HostScope scope{host};
  AcquiredSuite<AEGP_PFInterfaceSuite1> effects{host, kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1};
  // Suites 7 and 8 of the stream suite work on the same handles: the first test gets a value
  // through 8 and disposes it through 7.
  AcquiredSuite<AEGP_EffectSuite2> effect_suite{host, kAEGPEffectSuite, 2};
  AcquiredSuite<AEGP_StreamSuite7> streams{host, kAEGPStreamSuite, 7};
  AcquiredSuite<AEGP_StreamSuite8> streams8{host, kAEGPStreamSuite, 8};
  AcquiredSuite<AEGP_DynamicStreamSuite2> dynamic{host, kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion2};
  AcquiredSuite<PF_ParamUtilsSuite3> param_utils{host, kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3};
  AcquiredSuite<AEGP_LayerSuite14> layers{host, kAEGPLayerSuite, 14};
  const A_Time zero{0, 30};
};

TEST_F(StreamHandlesTest, EveryHandleIsCountedUntilItIsReleased) {
  AEGP_EffectRefH effect = NewEffect();
  AEGP_StreamRefH stream = NewStream(effect, 1);
  AEGP_StreamValue2 value{};
  ASSERT_EQ(streams8->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &zero, false, &value), A_Err_NONE);
  EXPECT_EQ(host.accounting().Outstanding("effect_ref"), 1);
  EXPECT_EQ(host.accounting().Outstanding("stream"), 1);
  EXPECT_EQ(host.accounting().Outstanding("stream_value"), 1);

  // A copy of the record elsewhere is still the same value.
  AEGP_StreamValue2 copy = value;
  // Clearing the original record releases nothing. The value stays open until the copy is
  // disposed.
  value = AEGP_StreamValue2{};
  EXPECT_EQ(streams->AEGP_DisposeStreamValue(&copy), A_Err_NONE);
  EXPECT_EQ(streams->AEGP_DisposeStream(stream), A_Err_NONE);
  // Version 3 of the effect suite disposes a reference opened through the fixture's calls, just as
  // version 2 does.
  AcquiredSuite<AEGP_EffectSuite3> effect_suite3(host, kAEGPEffectSuite, 3);
  EXPECT_EQ(effect_suite3->AEGP_DisposeEffect(effect), A_Err_NONE);
  EXPECT_EQ(HandleReport(host), "");
}

TEST_F(StreamHandlesTest, DoubleDisposalIsAViolationNotACrash) {
  AEGP_EffectRefH effect = NewEffect();
  AEGP_StreamRefH stream = NewStream(effect, 1);
  AEGP_StreamValue2 value{};
  ASSERT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &zero, false, &value), A_Err_NONE);

  EXPECT_EQ(streams->AEGP_DisposeStreamValue(&value), A_Err_NONE);
  // Each second dispose returns A_Err_PARAMETER and adds one violation, three in all. The counts
  // stay at zero rather than going below.
  EXPECT_EQ(streams->AEGP_DisposeStreamValue(&value), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_DisposeStream(stream), A_Err_NONE);
  EXPECT_EQ(streams->AEGP_DisposeStream(stream), A_Err_PARAMETER);
  EXPECT_EQ(effect_suite->AEGP_DisposeEffect(effect), A_Err_NONE);
  EXPECT_EQ(effect_suite->AEGP_DisposeEffect(effect), A_Err_PARAMETER);
  EXPECT_EQ(host.accounting().violations().size(), 3u);
  EXPECT_EQ(host.accounting().Outstanding("effect_ref"), 0);
  EXPECT_EQ(host.accounting().Outstanding("stream"), 0);
  EXPECT_EQ(host.accounting().Outstanding("stream_value"), 0);
}

TEST_F(StreamHandlesTest, TwoValuesFromOneStreamAreTwoRecords) {
  AEGP_EffectRefH effect = NewEffect();
  AEGP_StreamRefH stream = NewStream(effect, 1);
  AEGP_StreamValue2 a{}, b{};
  ASSERT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &zero, false, &a), A_Err_NONE);
  ASSERT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &zero, false, &b), A_Err_NONE);
  // Two values read at the same time from one stream are two open records.
  EXPECT_EQ(host.accounting().Outstanding("stream_value"), 2);
  EXPECT_EQ(streams->AEGP_DisposeStreamValue(&a), A_Err_NONE);
  EXPECT_EQ(streams->AEGP_DisposeStreamValue(&b), A_Err_NONE);
  // A record the host never filled (or filled and took back) is not open.
  AEGP_StreamValue2 stranger{stream, {}};
  EXPECT_EQ(streams->AEGP_DisposeStreamValue(&stranger), A_Err_PARAMETER);
  EXPECT_EQ(host.accounting().violations().size(), 1u);
  // Cleanup only; the results are not checked.
  streams->AEGP_DisposeStream(stream);
  effect_suite->AEGP_DisposeEffect(effect);
}

TEST_F(StreamHandlesTest, NullAndUnknownHandlesAreRefused) {
  AEGP_EffectRefH effect = NewEffect();
  AEGP_StreamRefH stream = NewStream(effect, 1);
  int stranger_object = 0;
  // The address of a local int, which the host never handed out.
  void* stranger = &stranger_object;
  AEGP_StreamValue2 value{};
  AEGP_StreamRefH out_stream = nullptr;
  AEGP_EffectRefH out_effect = nullptr;
  AEGP_StreamVal2 layer_value{};

  // Null handles and null out-pointers: an error, no violation.
  EXPECT_EQ(effects->AEGP_GetNewEffectForEffect(0, nullptr, &out_effect), A_Err_PARAMETER);
  EXPECT_EQ(effects->AEGP_GetNewEffectForEffect(0, host.effect_ref(), nullptr), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, nullptr, 1, &out_stream), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, effect, 1, nullptr), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_GetNewStreamValue(0, nullptr, AEGP_LTimeMode_CompTime, &zero, false, &value),
            A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, nullptr, false, &value),
            A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &zero, false, nullptr),
            A_Err_PARAMETER);
  // A time mode outside the enum's values is refused like a null argument, without a violation.
  EXPECT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode(7), &zero, false, &value), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_SetStreamValue(0, nullptr, &value), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_SetStreamValue(0, stream, nullptr), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_DisposeStreamValue(nullptr), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_DisposeStream(nullptr), A_Err_PARAMETER);
  EXPECT_EQ(effect_suite->AEGP_DisposeEffect(nullptr), A_Err_PARAMETER);
  EXPECT_EQ(dynamic->AEGP_SetDynamicStreamFlag(nullptr, AEGP_DynStreamFlag_HIDDEN, false, true), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_GetLayerStreamValue(nullptr, AEGP_LayerStream_POSITION, AEGP_LTimeMode_CompTime, &zero, false,
                                              &layer_value, nullptr),
            A_Err_PARAMETER);
  EXPECT_TRUE(host.accounting().violations().empty());

  // Handles the host never gave out: an error and a violation each.
  EXPECT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, AEGP_EffectRefH(stranger), 1, &out_stream), A_Err_PARAMETER);
  EXPECT_EQ(
      streams->AEGP_GetNewStreamValue(0, AEGP_StreamRefH(stranger), AEGP_LTimeMode_CompTime, &zero, false, &value),
      A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_SetStreamValue(0, AEGP_StreamRefH(stranger), &value), A_Err_PARAMETER);
  EXPECT_EQ(dynamic->AEGP_SetDynamicStreamFlag(AEGP_StreamRefH(stranger), AEGP_DynStreamFlag_HIDDEN, false, true),
            A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_DisposeStream(AEGP_StreamRefH(stranger)), A_Err_PARAMETER);
  EXPECT_EQ(effect_suite->AEGP_DisposeEffect(AEGP_EffectRefH(stranger)), A_Err_PARAMETER);
  EXPECT_EQ(streams->AEGP_GetLayerStreamValue(AEGP_LayerH(stranger), AEGP_LayerStream_POSITION, AEGP_LTimeMode_CompTime,
                                              &zero, false, &layer_value, nullptr),
            A_Err_PARAMETER);
  EXPECT_EQ(host.accounting().violations().size(), 7u);

  streams->AEGP_DisposeStream(stream);
  effect_suite->AEGP_DisposeEffect(effect);
  EXPECT_EQ(host.accounting().Outstanding("stream"), 0);
  EXPECT_EQ(host.accounting().Outstanding("effect_ref"), 0);
}

TEST_F(StreamHandlesTest, StreamIndexIsCheckedAgainstTheParameters) {
  AEGP_EffectRefH effect = NewEffect();
  // -1 is below the range and 3 and 100 are above it. Each is refused and leaves stream null.
  for (PF_ParamIndex index : {PF_ParamIndex(-1), PF_ParamIndex(3), PF_ParamIndex(100)}) {
    AEGP_StreamRefH stream = nullptr;
    EXPECT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream), A_Err_PARAMETER) << index;
    EXPECT_EQ(stream, nullptr);
  }
  // TotalOpened counts every handle ever opened, so 0 means no stream was handed out even briefly.
  EXPECT_EQ(host.accounting().TotalOpened("stream"), 0);
  effect_suite->AEGP_DisposeEffect(effect);
}

// Each call, failed by the fault plan, returns the injected code and hands out nothing.
TEST_F(StreamHandlesTest, InjectedFaultsReachEveryCall) {
  AEGP_EffectRefH effect = NewEffect();
  AEGP_StreamRefH stream = NewStream(effect, 1);
  AEGP_StreamValue2 value{};
  ASSERT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &zero, false, &value), A_Err_NONE);
  AEGP_StreamVal2 layer_value{};
  // Only used by PF_UpdateParamUI, which fails before it reads the definition.
  const PF_ParamDef def{};

  struct Case {
    const char* call;
    std::function<A_Err()> make;
  };
  AEGP_EffectRefH out_effect = nullptr;
  AEGP_StreamRefH out_stream = nullptr;
  AEGP_StreamValue2 out_value{};
  // The release calls come after the calls that need the value, stream and effect still open.
  const Case cases[] = {
      {"AEGP_GetNewEffectForEffect",
       [&] { return effects->AEGP_GetNewEffectForEffect(0, host.effect_ref(), &out_effect); }},
      {"AEGP_GetNewEffectStreamByIndex",
       [&] { return streams->AEGP_GetNewEffectStreamByIndex(0, effect, 1, &out_stream); }},
      {"AEGP_GetNewStreamValue",
       [&] { return streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &zero, false, &out_value); }},
      {"AEGP_SetStreamValue", [&] { return streams->AEGP_SetStreamValue(0, stream, &value); }},
      {"AEGP_DisposeStreamValue", [&] { return streams->AEGP_DisposeStreamValue(&value); }},
      {"AEGP_DisposeStream", [&] { return streams->AEGP_DisposeStream(stream); }},
      {"AEGP_DisposeEffect", [&] { return effect_suite->AEGP_DisposeEffect(effect); }},
      {"AEGP_GetLayerStreamValue",
       [&] {
         return streams->AEGP_GetLayerStreamValue(LayerHandle(host), AEGP_LayerStream_SCALE, AEGP_LTimeMode_CompTime,
                                                  &zero, false, &layer_value, nullptr);
       }},
      {"AEGP_SetDynamicStreamFlag",
       [&] { return dynamic->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, false, true); }},
      {"PF_UpdateParamUI", [&] { return param_utils->PF_UpdateParamUI(host.effect_ref(), 1, &def); }},
  };
  for (const Case& c : cases) {
    // Only the named call returns 1234; Clear runs before the next case.
    host.faults().FailCall(c.call, 1234);
    EXPECT_EQ(c.make(), 1234) << c.call;
    host.faults().Clear();
  }
  EXPECT_EQ(out_effect, nullptr);
  EXPECT_EQ(out_stream, nullptr);
  // The failed SetDynamicStreamFlag left parameter 1 visible.
  EXPECT_FALSE(host.project().effect().params[1].hidden);
  // Nothing new was given out, and a failed dispose still gave its handle back.
  EXPECT_EQ(host.accounting().Outstanding("effect_ref"), 0);
  EXPECT_EQ(host.accounting().Outstanding("stream"), 0);
  EXPECT_EQ(host.accounting().Outstanding("stream_value"), 0);
  // Failed disposes record no violations, so the report is empty.
  EXPECT_EQ(HandleReport(host), "");
}

TEST_F(StreamHandlesTest, NullHandleFaultsSucceedWithoutAHandle) {
  // The fault covers the next call only. The NewEffect after it gets a real reference without a
  // Clear.
  host.faults().NullHandle("AEGP_GetNewEffectForEffect");
  AEGP_EffectRefH none = NewEffect();
  EXPECT_EQ(none, nullptr);
  AEGP_EffectRefH effect = NewEffect();
  ASSERT_NE(effect, nullptr);
  host.faults().NullHandle("AEGP_GetNewEffectStreamByIndex");
  EXPECT_EQ(NewStream(effect, 1), nullptr);
  // The null result was not counted as an opened reference.
  EXPECT_EQ(host.accounting().TotalOpened("effect_ref"), 1);
  EXPECT_EQ(host.accounting().TotalOpened("stream"), 0);
  effect_suite->AEGP_DisposeEffect(effect);
}

TEST_F(StreamHandlesTest, HiddenAndUiFlagsAreKeptPerParameter) {
  AEGP_EffectRefH effect = NewEffect();
  AEGP_StreamRefH stream = NewStream(effect, 2);
  auto& params = host.project().effect().params;
  // The last argument sets (true) or clears (false) the flag, and only the stream's own parameter
  // changes.
  EXPECT_EQ(dynamic->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, false, true), A_Err_NONE);
  EXPECT_TRUE(params[2].hidden);
  EXPECT_FALSE(params[1].hidden);
  EXPECT_EQ(dynamic->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, false, false), A_Err_NONE);
  EXPECT_FALSE(params[2].hidden);
  // DISABLED is kept in dynamic_flags. After hidden was cleared, dynamic_flags equals exactly
  // DISABLED, so HIDDEN is held in the separate hidden field.
  EXPECT_EQ(dynamic->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_DISABLED, true, true), A_Err_NONE);
  EXPECT_EQ(params[2].dynamic_flags, A_u_long(AEGP_DynStreamFlag_DISABLED));
  EXPECT_FALSE(params[2].hidden);
  EXPECT_EQ(params[1].dynamic_flags, 0u);
  streams->AEGP_DisposeStream(stream);
  effect_suite->AEGP_DisposeEffect(effect);

  PF_ParamDef def = ParamDefAt(params[1], 0.0); // a copy of the parameter, as a module makes one
  def.ui_flags |= PF_PUI_DISABLED;
  // The ui_flags of def are copied into parameter 1 only; parameter 2 stays at 0.
  EXPECT_EQ(param_utils->PF_UpdateParamUI(host.effect_ref(), 1, &def), PF_Err_NONE);
  EXPECT_EQ(params[1].ui_flags, PF_PUI_DISABLED);
  EXPECT_EQ(params[2].ui_flags, 0);
  // Bad indices return PF_Err_INVALID_INDEX, and a null effect or definition returns
  // PF_Err_BAD_CALLBACK_PARAM. These codes differ from the A_Err_PARAMETER of the AEGP calls.
  EXPECT_EQ(param_utils->PF_UpdateParamUI(host.effect_ref(), 3, &def), PF_Err_INVALID_INDEX);
  EXPECT_EQ(param_utils->PF_UpdateParamUI(host.effect_ref(), -1, &def), PF_Err_INVALID_INDEX);
  EXPECT_EQ(param_utils->PF_UpdateParamUI(nullptr, 1, &def), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(param_utils->PF_UpdateParamUI(host.effect_ref(), 1, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(HandleReport(host), "");
}

TEST_F(StreamHandlesTest, LayerTransformStreamsAtATime) {
  Layer& layer = host.project().layer();
  // At 0.5 s the anchor lies halfway from (0, 0) to (20, 40), at (10, 20). Scale has moved a
  // quarter of the way from 100 to 300, to 150. Rotation is halfway to -30, at -15. Position does
  // not change.
  layer.anchor_point.keyframes = {{0.0, Vec3{0, 0, 0}}, {1.0, Vec3{20, 40, 0}}};
  layer.position = Vec3{640, 360, 0};
  layer.scale.keyframes = {{0.0, Vec3{100, 100, 100}}, {2.0, Vec3{300, 100, 100}}};
  layer.rotation.keyframes = {{0.0, 0.0}, {1.0, -30.0}};
  const A_Time half{15, 30};
  struct Case {
    AEGP_LayerStream stream;
    AEGP_StreamType type;
    A_FloatPoint3 three_d;
    double one_d;
  };
  const Case cases[] = {
      {AEGP_LayerStream_ANCHORPOINT, AEGP_StreamType_ThreeD_SPATIAL, {10, 20, 0}, 0},
      {AEGP_LayerStream_POSITION, AEGP_StreamType_ThreeD_SPATIAL, {640, 360, 0}, 0},
      {AEGP_LayerStream_SCALE, AEGP_StreamType_ThreeD, {150, 100, 100}, 0},
      {AEGP_LayerStream_ROTATION, AEGP_StreamType_OneD, {0, 0, 0}, -15.0},
  };
  for (const Case& c : cases) {
    AEGP_StreamVal2 value{};
    AEGP_StreamType type = AEGP_StreamType_NO_DATA;
    ASSERT_EQ(streams->AEGP_GetLayerStreamValue(LayerHandle(host), c.stream, AEGP_LTimeMode_CompTime, &half, false,
                                                &value, &type),
              A_Err_NONE);
    EXPECT_EQ(type, c.type) << c.stream;
    // A OneD stream fills one_d; the other types fill three_d.
    if (c.type == AEGP_StreamType_OneD) {
      EXPECT_DOUBLE_EQ(value.one_d, c.one_d);
    } else {
      EXPECT_DOUBLE_EQ(value.three_d.x, c.three_d.x) << c.stream;
      EXPECT_DOUBLE_EQ(value.three_d.y, c.three_d.y) << c.stream;
      EXPECT_DOUBLE_EQ(value.three_d.z, c.three_d.z) << c.stream;
    }
  }
  AEGP_StreamVal2 value{};
  // Opacity is not served here, so it is refused with A_Err_PARAMETER.
  EXPECT_EQ(streams->AEGP_GetLayerStreamValue(LayerHandle(host), AEGP_LayerStream_OPACITY, AEGP_LTimeMode_CompTime,
                                              &half, false, &value, nullptr),
            A_Err_PARAMETER);
}

} // namespace
} // namespace minihost
