// Parameter stream values as a module reads and writes them: values at
// composition (or layer) times, colours on 0..1, and values written back into
// the project and into the next command's params.
#include "minihost/streams/stream_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/param_array.h"
#include "minihost/streams/stream_state.h"
#include "minihost/text/layer_handles.h"
#include "stream_test_support.h"

namespace minihost {
namespace {

using minihost_test::AcquiredSuite;
using minihost_test::AddParam;

// Indices into the effect's params. Index 0 is the layer input that AddParam inserts before the
// first parameter, so these six must follow the order of the constructor's AddParam calls.
enum : PF_ParamIndex { SLIDER = 1, ANGLE = 2, COLOR = 3, POPUP = 4, CHECKBOX = 5, BUTTON = 6 };

class StreamValuesTest : public ::testing::Test {
 protected:
  // Frame rate 30 makes every time in these tests a count of 30ths of a second. The slider ramps
  // from 0 at 1 s to 100 at 2 s. The angle goes from -90 to 270 over the first second. The colour
  // vectors are alpha, red, green, blue: green rises 0 to 255 and blue 0 to 102 over the first
  // second, at full alpha. The popup steps from 1 to 3 at 1 s.
  StreamValuesTest() {
    host.project().comp.frame_rate = 30;
    AddParam(host, PF_Param_FLOAT_SLIDER, {10});
    AddParam(host, PF_Param_ANGLE, {0});
    AddParam(host, PF_Param_COLOR, {255, 0, 0, 0});
    AddParam(host, PF_Param_POPUP, {1});
    AddParam(host, PF_Param_CHECKBOX, {0});
    AddParam(host, PF_Param_BUTTON, {});
    auto& params = host.project().effect().params;
    params[SLIDER].value.keyframes = {{1.0, {0.0}}, {2.0, {100.0}}};
    params[ANGLE].value.keyframes = {{0.0, {-90.0}}, {1.0, {270.0}}};
    params[COLOR].value.keyframes = {{0.0, {255, 0, 0, 0}}, {1.0, {255, 255, 102, 0}}};
    params[POPUP].value.keyframes = {{0.0, {1.0}}, {1.0, {3.0}}};
    // Members are built before this body runs, so the interface suite is already acquired here.
    // The effect it returns is disposed in the destructor.
    EXPECT_EQ(effects->AEGP_GetNewEffectForEffect(0, host.effect_ref(), &effect), A_Err_NONE);
  }
  ~StreamValuesTest() override {
    // The effect is disposed before the report is checked, so a handle that is still open shows a
    // leak in the test itself. The suites are released after this body runs and are left out of
    // HandleReport.
    effect_suite->AEGP_DisposeEffect(effect);
    EXPECT_EQ(minihost_test::HandleReport(host), "");
  }

  // The value of parameter `index` at composition time (value / 30 s).
  AEGP_StreamVal2 ValueAt(PF_ParamIndex index, A_long value, AEGP_LTimeMode mode = AEGP_LTimeMode_CompTime,
                          A_u_long scale = 30) {
    // Each read opens and closes its own stream, so no case leaves a handle open for the next one
    // or for the destructor's report.
    AEGP_StreamRefH stream = nullptr;
    EXPECT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream), A_Err_NONE);
    const A_Time t{value, scale};
    AEGP_StreamValue2 v{};
    EXPECT_EQ(streams->AEGP_GetNewStreamValue(0, stream, mode, &t, false, &v), A_Err_NONE);
    // The returned value names the stream it was read from.
    EXPECT_EQ(v.streamH, stream);
    // The value is copied out before AEGP_DisposeStreamValue runs.
    const AEGP_StreamVal2 out = v.val;
    EXPECT_EQ(streams->AEGP_DisposeStreamValue(&v), A_Err_NONE);
    EXPECT_EQ(streams->AEGP_DisposeStream(stream), A_Err_NONE);
    return out;
  }

  // Returns the set call's error instead of expecting success, so tests can check refusals. The
  // stream is disposed whatever the result, and streamH is left null.
  A_Err Write(PF_ParamIndex index, const AEGP_StreamVal2& value) {
    AEGP_StreamRefH stream = nullptr;
    EXPECT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream), A_Err_NONE);
    AEGP_StreamValue2 v{nullptr, value};
    const A_Err err = streams->AEGP_SetStreamValue(0, stream, &v);
    EXPECT_EQ(streams->AEGP_DisposeStream(stream), A_Err_NONE);
    return err;
  }

  // Declared first, so the host is built before the scope and the suites and is destroyed after
  // them.
  Host host;
  HostScope scope{host};
  AcquiredSuite<AEGP_PFInterfaceSuite1> effects{host, kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1};
  AcquiredSuite<AEGP_EffectSuite3> effect_suite{host, kAEGPEffectSuite, 3};
  AcquiredSuite<AEGP_StreamSuite9> streams{host, kAEGPStreamSuite, 9};
  AEGP_EffectRefH effect = nullptr;
};

TEST_F(StreamValuesTest, OneDimensionalValuesAtCompositionTimes) {
  struct Case {
    PF_ParamIndex index;
    A_long time; // 30ths of a second
    double expected;
  };
  // Worked values for the slider: 45/30 = 1.5 s lies halfway between its keys at 1 s and 2 s,
  // giving 50. Before the first key the value holds at 0, and after the last it holds at 100. The
  // angle at 15/30 s is -90 + 0.5 × 360 = 90. The checkbox has no keyframes, so it reads its
  // constant.
  const Case cases[] = {
      {SLIDER, 0, 0.0},    {SLIDER, 30, 0.0}, {SLIDER, 45, 50.0}, {SLIDER, 60, 100.0},
      {SLIDER, 90, 100.0}, {ANGLE, 0, -90.0}, {ANGLE, 15, 90.0},  {ANGLE, 30, 270.0}, // degrees, past a full turn
      {POPUP, 0, 1.0},     {POPUP, 29, 1.0},  {POPUP, 30, 3.0},                       // popups hold until the next key
      {CHECKBOX, 10, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ValueAt(c.index, c.time).one_d, c.expected) << "param " << c.index << " at " << c.time;
  }
}

// At 15/30 s, red lies halfway from 0 to 255, which is 127.5, unrounded on the 0..1 scale. Green
// lies halfway from 0 to 102, which is 51. Alpha 255 reads as 1.0.
TEST_F(StreamValuesTest, ColourComesOnTheUnitScaleWithAlpha) {
  const AEGP_ColorVal start = ValueAt(COLOR, 0).color;
  EXPECT_DOUBLE_EQ(start.alphaF, 1.0);
  EXPECT_DOUBLE_EQ(start.redF, 0.0);
  const AEGP_ColorVal half = ValueAt(COLOR, 15).color;
  EXPECT_DOUBLE_EQ(half.redF, 127.5 / 255.0);
  EXPECT_DOUBLE_EQ(half.greenF, 51.0 / 255.0);
  EXPECT_DOUBLE_EQ(half.blueF, 0.0);
}

TEST_F(StreamValuesTest, LayerTimesAreConvertedToCompositionTimes) {
  // Composition time = in_point + layer time × time_stretch. Layer 15/30 = 0.5 s maps to 1 + 0.5 ×
  // 2 = 2 s, where the slider is 100. Read as composition time, 0.5 s comes before the first key,
  // giving 0.
  host.project().layer().in_point = 1.0; // layer time 0 is composition time 1 s
  host.project().layer().time_stretch = 2.0;
  EXPECT_DOUBLE_EQ(ValueAt(SLIDER, 0, AEGP_LTimeMode_LayerTime).one_d, 0.0);    // comp 1 s
  EXPECT_DOUBLE_EQ(ValueAt(SLIDER, 15, AEGP_LTimeMode_LayerTime).one_d, 100.0); // comp 2 s
  EXPECT_DOUBLE_EQ(ValueAt(SLIDER, 15, AEGP_LTimeMode_CompTime).one_d, 0.0);
}

// Composition 1.5 s is midway between the slider keys, giving 50. Layer 0.25 s maps to 1 + 0.25 ×
// 2 = 1.5 s. The large scales check that converting between time bases loses neither precision nor
// range.
TEST_F(StreamValuesTest, AnInstantReadsAlikeInEveryScale) {
  host.project().layer().in_point = 1.0;
  host.project().layer().time_stretch = 2.0;
  struct Case {
    A_long value;
    A_u_long scale;
  };
  // 1.5 s of composition time, and the layer time 0.25 s that lies there.
  const Case comp_times[] = {{3, 2}, {45, 30}, {4500, 3000}, {45000, 30000}, {3000000, 2000000}};
  const Case layer_times[] = {{1, 4}, {15, 60}, {750, 3000}, {7500, 30000}};
  for (const Case& c : comp_times) {
    EXPECT_DOUBLE_EQ(ValueAt(SLIDER, c.value, AEGP_LTimeMode_CompTime, c.scale).one_d, 50.0) << c.scale;
  }
  for (const Case& c : layer_times) {
    EXPECT_DOUBLE_EQ(ValueAt(SLIDER, c.value, AEGP_LTimeMode_LayerTime, c.scale).one_d, 50.0) << c.scale;
  }
}

TEST_F(StreamValuesTest, WrittenValuesLandInTheProjectAndTheNextParams) {
  // Writes into a keyframed stream are refused, as the next test shows, so Set first leaves these
  // two parameters with constants alone.
  host.project().effect().params[COLOR].value.Set({255, 0, 0, 0}); // the user removed their keyframes
  host.project().effect().params[SLIDER].value.Set({10});
  AEGP_StreamVal2 color{};
  color.color = AEGP_ColorVal{0.0, 0.5, 0.2, 1.0};
  ASSERT_EQ(Write(COLOR, color), A_Err_NONE);
  AEGP_StreamVal2 on{};
  on.one_d = 1.0;
  ASSERT_EQ(Write(CHECKBOX, on), A_Err_NONE);
  AEGP_StreamVal2 slider{};
  slider.one_d = 42.5;
  ASSERT_EQ(Write(SLIDER, slider), A_Err_NONE);

  const auto& params = host.project().effect().params;
  // The unit colour is written back as bytes: 0.5 × 255 = 127.5 rounds to 128, and 0.2 × 255 = 51.
  EXPECT_EQ(params[COLOR].value.At(0), (std::vector<double>{0, 128, 51, 255})); // rounded to 0..255
  EXPECT_EQ(params[CHECKBOX].value.At(0), std::vector<double>{1});
  // The written slider value holds at every time, both before the old first key and after the old
  // last one.
  EXPECT_DOUBLE_EQ(ValueAt(SLIDER, 0).one_d, 42.5);
  EXPECT_DOUBLE_EQ(ValueAt(SLIDER, 90).one_d, 42.5);

  // A ParamArray built at 0.5 s for the next command sees the written values in its PF fields.
  ParamArray next(host.project().effect(), 0.5, nullptr);
  EXPECT_EQ(next[COLOR].u.cd.value.alpha, 0);
  EXPECT_EQ(next[COLOR].u.cd.value.red, 128);
  EXPECT_EQ(next[COLOR].u.cd.value.green, 51);
  EXPECT_EQ(next[COLOR].u.cd.value.blue, 255);
  EXPECT_EQ(next[CHECKBOX].u.bd.value, 1);
  EXPECT_DOUBLE_EQ(next[SLIDER].u.fs_d.value, 42.5);
}

// A value written into a stream with keyframes would hold at every time:
// the host refuses it with an error, not a violation, and every keyframe
// stays as it was. It tells its user why in an alert, which names the
// parameter; the module hears the code alone.
TEST_F(StreamValuesTest, StreamsWithKeyframesRefuseAWrittenValue) {
  AEGP_StreamVal2 one{};
  one.one_d = 1.0;
  AEGP_StreamVal2 grey{};
  grey.color = AEGP_ColorVal{1.0, 0.5, 0.5, 0.5};
  struct Case {
    PF_ParamIndex index;
    AEGP_StreamVal2 value;
  };
  for (const Case& c : {Case{SLIDER, one}, Case{ANGLE, one}, Case{COLOR, grey}, Case{POPUP, one}}) {
    // Starting a fresh command clears the previous case's alert, so each alert checked belongs to
    // this case.
    host.PrepareCommandRecords(); // a command of its own
    const auto before = host.project().effect().params[c.index].value;
    EXPECT_EQ(Write(c.index, c.value), kKeyframedStreamRefused) << "param " << c.index;
    const auto& after = host.project().effect().params[c.index].value;
    EXPECT_EQ(after.keyframes, before.keyframes) << "param " << c.index;
    EXPECT_EQ(after.constant, before.constant) << "param " << c.index;
    const std::optional<HostAlert> alert = host.Alert();
    ASSERT_TRUE(alert.has_value()) << "param " << c.index;
    EXPECT_EQ(alert->call, "AEGP_SetStreamValue");
    EXPECT_EQ(alert->param, c.index);
    EXPECT_NE(alert->text.find("has keyframes"), std::string::npos) << alert->text;
  }
  // The command's first alert stays; a call that succeeds raises none.
  EXPECT_EQ(Write(SLIDER, one), kKeyframedStreamRefused);
  EXPECT_EQ(host.Alert()->param, POPUP);
  // A new command clears the alert, so the successful write below can be checked to raise none.
  host.PrepareCommandRecords();
  EXPECT_EQ(Write(CHECKBOX, one), A_Err_NONE); // a stream without keyframes takes it
  EXPECT_EQ(host.project().effect().params[CHECKBOX].value.constant, std::vector<double>{1});
  EXPECT_FALSE(host.Alert().has_value());
}

TEST_F(StreamValuesTest, ParamsCarryEveryValueAtTheirTime) {
  ParamArray params(host.project().effect(), 0.5, nullptr);
  // Seven entries: the layer input at index 0, followed by the six parameters.
  ASSERT_EQ(params.size(), 7u);
  EXPECT_EQ(params.data()[0]->param_type, PF_Param_LAYER);
  EXPECT_EQ(params.data()[0]->u.ld.data, nullptr);
  // At 0.5 s the slider comes before its first key at 1 s, so it reads 0. The angle is -90 + 0.5 ×
  // 360 = 90, carried in 16.16 fixed point. The popup holds 1 until its key at 1 s.
  EXPECT_DOUBLE_EQ(params[SLIDER].u.fs_d.value, 0.0);
  EXPECT_EQ(params[ANGLE].u.ad.value, 90 << 16);
  EXPECT_EQ(params[POPUP].u.pd.value, 1);
  EXPECT_EQ(params[COLOR].u.cd.value.red, 128); // 127.5 rounds up
  EXPECT_EQ(params[COLOR].u.cd.value.green, 51);
}

TEST_F(StreamValuesTest, StreamsWithoutValuesAreRefused) {
  // Index 0 is the layer input and BUTTON has no value. Getting their streams succeeds, but
  // reading or writing a value is refused with A_Err_PARAMETER.
  for (PF_ParamIndex index : {PF_ParamIndex(0), PF_ParamIndex(BUTTON)}) {
    AEGP_StreamRefH stream = nullptr;
    ASSERT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream), A_Err_NONE);
    const A_Time t{0, 30};
    AEGP_StreamValue2 v{};
    EXPECT_EQ(streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &t, false, &v), A_Err_PARAMETER);
    AEGP_StreamValue2 w{};
    EXPECT_EQ(streams->AEGP_SetStreamValue(0, stream, &w), A_Err_PARAMETER);
    EXPECT_EQ(streams->AEGP_DisposeStream(stream), A_Err_NONE);
  }
}

// UnitToByte scales by 255, rounds half up and clamps to 0..255. So 0.498 × 255 = 126.99 becomes
// 127, 0.5 gives 127.5 and then 128, and NaN gives 0.
TEST(UnitToByteTest, RoundsAndClamps) {
  struct Case {
    double unit;
    int byte;
  };
  const Case cases[] = {{-0.5, 0}, {0.0, 0}, {0.5, 128}, {0.498, 127}, {1.0, 255}, {3.0, 255}, {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(int(UnitToByte(c.unit)), c.byte) << c.unit;
}

} // namespace
} // namespace minihost
