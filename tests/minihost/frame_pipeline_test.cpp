// The host's frame pipeline and UI commands, driven with a small module of
// the test's own: it declares a few parameters, records what each command
// carries, and renders by copying its input layer to its output.
#include "minihost/render/frame_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "minihost/host.h"
#include "minihost/property_list.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/text/layer_image.h"
#include "minihost/text/text_cache.h"
#include "minihost/time_base.h"
#include "stream_test_support.h"

namespace minihost {
namespace {

// Indices as the module sees them. Index 0 is the input layer the host supplies, so PARAM_COUNT is
// the six declared parameters plus one.
enum : PF_ParamIndex { SLIDER = 1, ANGLE = 2, COLOR = 3, CHECKBOX = 4, POPUP = 5, BUTTON = 6, PARAM_COUNT = 7 };

// What the test module saw.
struct ModuleLog {
  // Every command the module received, in order, including setup commands run by the fixture.
  std::vector<PF_Cmd> commands;
  PF_InData render_in{};
  // Copies of the parameter defs at the latest render, indexed like the enum above.
  std::vector<PF_ParamDef> render_params;
  // The output world's description at the latest render.
  PF_LayerDef output{};
  std::vector<PF_ParamDef> ui_params; // at the latest UPDATE_PARAMS_UI
  std::vector<PF_ParamIndex> changed;
  // What the next render returns. Any value other than PF_Err_NONE makes the module refuse, with a
  // message.
  PF_Err render_result = PF_Err_NONE;
};
// Global because TestModuleMain is a bare function pointer with no context; the fixture points it
// at its own log for its lifetime.
ModuleLog* module_log = nullptr;

// Builds one def of the given type and name, lets the callback set its defaults, and hands it to
// the host's add_param. The name is cut to fit, and the zeroed def supplies its terminator.
PF_Err Declare(PF_InData* in_data, PF_ParamType type, const char* name, void (*fill)(PF_ParamDef&)) {
  PF_ParamDef def{};
  def.param_type = type;
  std::strncpy(def.name, name, sizeof(def.name) - 1);
  fill(def);
  return in_data->inter.add_param(in_data->effect_ref, -1, &def);
}

// Declares the six parameters in the enum's order, stopping at the first error and returning it.
PF_Err DeclareParams(PF_InData* in_data) {
  PF_Err err = Declare(in_data, PF_Param_FLOAT_SLIDER, "Slider", [](PF_ParamDef& d) { d.u.fs_d.value = 10; });
  // Angles are fixed point with 16 fraction bits, so 45 << 16 is 45 degrees.
  if (!err) err = Declare(in_data, PF_Param_ANGLE, "Angle", [](PF_ParamDef& d) { d.u.ad.value = 45 << 16; });
  if (!err) {
    // PF_Pixel lists alpha first, so this is opaque with red 1, green 2 and blue 3.
    err = Declare(in_data, PF_Param_COLOR, "Colour", [](PF_ParamDef& d) { d.u.cd.value = PF_Pixel{255, 1, 2, 3}; });
  }
  if (!err) {
    err = Declare(in_data, PF_Param_CHECKBOX, "Check", [](PF_ParamDef& d) {
      d.u.bd.u.nameptr = "On";
      d.ui_flags = PF_PUI_STD_CONTROL_ONLY;
    });
  }
  if (!err) {
    err = Declare(in_data, PF_Param_POPUP, "Popup", [](PF_ParamDef& d) {
      d.u.pd.value = 2;
      d.u.pd.num_choices = 3;
      // The choice names are one string separated by '|', three of them to match num_choices.
      d.u.pd.u.namesptr = "One|Two|Three";
    });
  }
  if (!err) {
    err = Declare(in_data, PF_Param_BUTTON, "Button", [](PF_ParamDef& d) {
      d.u.button_d.u.namesptr = "Press";
      // The button is supervised, and the press test expects a USER_CHANGED_PARAM command carrying
      // its index.
      d.flags = PF_ParamFlag_SUPERVISE;
    });
  }
  return err;
}

// Copies each def by value so the log keeps the values after the host's arrays change. Pointers
// inside a def, such as popup names, still point where the host put them.
std::vector<PF_ParamDef> Copy(PF_ParamDef* params[], A_long count) {
  std::vector<PF_ParamDef> out;
  for (A_long i = 0; i < count; ++i) out.push_back(*params[i]);
  return out;
}

// Copies row by row because each world steps by its own rowbytes, which can exceed width times
// pixel size. Worlds of different sizes are refused instead of cropped.
PF_Err CopyInputToOutput(const PF_LayerDef& input, PF_LayerDef& output) {
  if (input.width != output.width || input.height != output.height) return PF_Err_BAD_CALLBACK_PARAM;
  for (A_long y = 0; y < input.height; ++y) {
    std::memcpy(reinterpret_cast<char*>(output.data) + y * output.rowbytes,
                reinterpret_cast<const char*>(input.data) + y * input.rowbytes, size_t(input.width) * sizeof(PF_Pixel));
  }
  return PF_Err_NONE;
}

// The test module's entry point. It logs every command, declares parameters on PARAMS_SETUP,
// records in_data, params and output on RENDER, keeps UI and button events, and answers every
// other command with no error.
PF_Err TestModuleMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                      void* extra) {
  ModuleLog& log = *module_log;
  log.commands.push_back(cmd);
  switch (cmd) {
  case PF_Cmd_PARAMS_SETUP:
    return DeclareParams(in_data);
  case PF_Cmd_RENDER:
    // Copied by value, so the time tests read the in_data of this render even after later
    // commands.
    log.render_in = *in_data;
    log.render_params = Copy(params, in_data->num_params);
    log.output = *output;
    if (log.render_result != PF_Err_NONE) {
      // The message and the display flag are what the failure test expects the host to pass back
      // in FrameResult.
      std::strcpy(out_data->return_msg, "refused");
      out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
      return log.render_result;
    }
    // params[0] is the input layer, so a plain copy makes the output equal the layer's pixels.
    return CopyInputToOutput(params[0]->u.ld, *output);
  case PF_Cmd_UPDATE_PARAMS_UI:
    log.ui_params = Copy(params, in_data->num_params);
    return PF_Err_NONE;
  case PF_Cmd_USER_CHANGED_PARAM:
    // For this command extra points to a PF_UserChangedParamExtra; only its param_index is kept.
    log.changed.push_back(static_cast<PF_UserChangedParamExtra*>(extra)->param_index);
    return PF_Err_NONE;
  default:
    return PF_Err_NONE;
  }
}

class FramePipelineTest : public ::testing::Test {
 protected:
  // Sets up a 320 x 240 composition at 30 fps with one 40 x 20 solid at (100, 50). It then
  // attaches the test module and runs global setup and params setup, so each test starts with the
  // parameters already declared.
  FramePipelineTest() {
    // Set first so the module finds the log during the setup commands below.
    module_log = &log;
    Project& p = host.project();
    p.comp.width = 320;
    p.comp.height = 240;
    p.comp.frame_rate = 30;
    p.comp.background = {0, 0, 64};
    p.layer().type = LayerType::kSolid;
    p.layer().solid_width = 40;
    p.layer().solid_height = 20;
    p.layer().solid_color = {200, 100, 50};
    p.layer().position = Vec3{100, 50, 0};
    host.AttachModule(Module::FromEntryPoints(&TestModuleMain, nullptr, PropertyList{}));
    EXPECT_EQ(host.GlobalSetup(), PF_Err_NONE);
    EXPECT_EQ(host.ParamsSetup(), PF_Err_NONE);
  }
  ~FramePipelineTest() override {
    // Every test must leave the host's ledger balanced; Summary names whatever is still
    // outstanding and any violation.
    EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
    module_log = nullptr;
  }

  // Reads the 8-bit pixel at column x of row y through the world's view.
  static PF_Pixel At(const WorldBuffer& world, int x, int y) { return PixelRow8(world.View(), y)[x]; }

  ModuleLog log;
  Host host;
};

// Compares all four channels, since PF_Pixel, a plain C struct, has no equality operator.
bool Same(const PF_Pixel& a, const PF_Pixel& b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(FramePipelineTest, ParamsSetupEndsWithAUiUpdateAtTheDeclaredState) {
  // Params setup is followed by exactly one UPDATE_PARAMS_UI command, which carries the declared
  // defaults.
  ASSERT_EQ(log.commands, (std::vector<PF_Cmd>{PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_UPDATE_PARAMS_UI}));
  ASSERT_EQ(log.ui_params.size(), size_t(PARAM_COUNT));
  EXPECT_EQ(log.ui_params[0].param_type, PF_Param_LAYER);
  EXPECT_DOUBLE_EQ(log.ui_params[SLIDER].u.fs_d.value, 10.0);
  EXPECT_EQ(log.ui_params[ANGLE].u.ad.value, 45 << 16);
  EXPECT_EQ(log.ui_params[CHECKBOX].ui_flags, PF_PUI_STD_CONTROL_ONLY);
  EXPECT_STREQ(log.ui_params[POPUP].u.pd.u.namesptr, "One|Two|Three");
  EXPECT_EQ(log.ui_params[POPUP].u.pd.value, 2);
}

TEST_F(FramePipelineTest, SettingAParameterSendsAUiUpdateWithTheNewValue) {
  log.commands.clear();
  // The colour's values are given in alpha, red, green, blue order.
  ASSERT_EQ(host.SetParam(COLOR, {255, 9, 8, 7}), PF_Err_NONE);
  EXPECT_EQ(log.commands, std::vector<PF_Cmd>{PF_Cmd_UPDATE_PARAMS_UI});
  EXPECT_EQ(log.ui_params[COLOR].u.cd.value.red, 9);
  EXPECT_EQ(log.ui_params[COLOR].u.cd.value.blue, 7);

  // These calls are refused: the wrong number of values, a button (which holds no value), and an
  // index past the last parameter. None of them sends a UI update.
  EXPECT_EQ(host.SetParam(SLIDER, {1, 2}), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.SetParam(BUTTON, {1}), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.SetParam(PARAM_COUNT, {1}), PF_Err_INVALID_INDEX);
  EXPECT_EQ(log.commands.size(), 1u);
}

TEST_F(FramePipelineTest, PressingAButtonReportsItsIndex) {
  log.commands.clear();
  ASSERT_EQ(host.PressButton(BUTTON), PF_Err_NONE);
  EXPECT_EQ(log.commands, std::vector<PF_Cmd>{PF_Cmd_USER_CHANGED_PARAM});
  EXPECT_EQ(log.changed, std::vector<PF_ParamIndex>{BUTTON});
  EXPECT_EQ(host.PressButton(-1), PF_Err_INVALID_INDEX);
}

TEST_F(FramePipelineTest, UiUpdatesCarryTheValuesAtTheHostsFrame) {
  // The slider runs from 0 at 0 s to 30 at 1 s. Frame 20 at 30 fps is 2/3 s, so the slider reads
  // 20.
  host.project().effect().params[SLIDER].value.keyframes = {{0.0, {0.0}}, {1.0, {30.0}}};
  host.project().comp.current_frame = 20;
  ASSERT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
  EXPECT_DOUBLE_EQ(log.ui_params[SLIDER].u.fs_d.value, 20.0);
  EXPECT_EQ(host.in_data().current_time, 2000); // 100 ticks a frame at 30 fps
}

struct TimeCase {
  const char* name;
  double frame_rate;
  std::optional<TimeBase> base; // the composition's own time base
  double in_point;
  // Time stretch: 2 plays the layer at half speed, and a negative value plays it backwards.
  double stretch;
  int frame;
  // current_time and time_step are counted in ticks of time_scale, so current_time / time_scale is
  // the layer's own time in seconds.
  A_long current_time;
  A_long time_step;
  A_u_long time_scale;
  A_long total_time; // of a composition of 3 seconds
};

// Runs the time cases on the full fixture, so each starts from the 30 fps solid before its own
// rate, base and stretch are set.
class FrameTimesTest : public FramePipelineTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(FrameTimesTest, RenderCarriesTheLayerTimeOfTheFrame) {
  const TimeCase& c = GetParam();
  host.project().comp.frame_rate = c.frame_rate;
  host.project().comp.time_base = c.base;
  host.project().layer().in_point = c.in_point;
  host.project().layer().time_stretch = c.stretch;
  // RenderFrameAt renders one composition frame and returns the error, the layer's output and the
  // composited frame.
  const FrameResult result = RenderFrameAt(host, c.frame);
  ASSERT_EQ(result.err, PF_Err_NONE);
  EXPECT_EQ(log.render_in.current_time, c.current_time);
  EXPECT_EQ(log.render_in.time_step, c.time_step);
  EXPECT_EQ(log.render_in.local_time_step, c.time_step);
  EXPECT_EQ(log.render_in.time_scale, c.time_scale);
  EXPECT_EQ(log.render_in.total_time, c.total_time);
  EXPECT_EQ(log.render_in.shutter_angle, 0); // no motion blur
  EXPECT_EQ(log.render_in.shutter_phase, 0);
}

constexpr TimeBase kOneTickAFrame{30, 1};
constexpr TimeBase kNtsc{30000, 1001};

// Worked case stretch2: frame 20 is 2/3 s, halved to 1/3 s of layer time, which is 1000 of 3000
// ticks. Each frame advances the layer half a frame, 50 ticks, and the 3 s composition is 1.5 s of
// layer time, 4500 ticks. At 29.97 fps, 89000 is 89 frames of 1000 ticks, the whole frames that
// fit in 3 s. In the reversed cases the layer time is (1 s - 3 s) / -1 = 2 s, which gives 6000
// ticks.
INSTANTIATE_TEST_SUITE_P(
    Rates, FrameTimesTest,
    ::testing::Values(
        // Today's bases: 100 ticks a frame at 30 fps, 1000 at 29.97.
        TimeCase{"fps30", 30, {}, 0, 1, 10, 1000, 100, 3000, 9000},
        TimeCase{"fps29_97", 29.97, {}, 0, 1, 10, 10000, 1000, 29970, 89000},
        TimeCase{"in_point", 30, {}, 1.0, 1, 45, 1500, 100, 3000, 9000},
        TimeCase{"before_in_point", 30, {}, 1.0, 1, 12, -1800, 100, 3000, 9000},
        TimeCase{"stretch2", 30, {}, 0, 2, 20, 1000, 50, 3000, 4500},
        TimeCase{"stretch2_fps29_97", 29.97, {}, 0, 2, 20, 10000, 500, 29970, 44500},
        // A third of a frame is no whole tick: the layer counts at three times the scale.
        TimeCase{"stretch3", 30, {}, 0, 3, 30, 3000, 100, 9000, 9000},
        // Time running backwards: the step is negative, the duration is not.
        TimeCase{"reversed", 30, {}, 3.0, -1, 30, 6000, -100, 3000, 9000},
        TimeCase{"reversed_fps29_97", 29.97, {}, 3.0, -1, 30, 59910, -1000, 29970, 89000},
        // A composition's own time base.
        TimeCase{"one_tick_a_frame", 30, kOneTickAFrame, 0, 1, 10, 10, 1, 30, 90},
        TimeCase{"ntsc", 30000.0 / 1001.0, kNtsc, 0, 1, 10, 10010, 1001, 30000, 89089},
        TimeCase{"ntsc_reversed", 30000.0 / 1001.0, kNtsc, 3.0, -1, 30, 59970, -1001, 30000, 89089},
        TimeCase{"one_tick_stretch2", 30, kOneTickAFrame, 0, 2, 20, 20, 1, 60, 90},
        TimeCase{"one_tick_stretch_half", 30, kOneTickAFrame, 0, 0.5, 20, 40, 2, 30, 180},
        TimeCase{"one_tick_reversed_stretch1_5", 30, kOneTickAFrame, 3.0, -1.5, 30, 120, -2, 90, 180},
        // No factor up to the limit makes a frame whole: the step is rounded.
        TimeCase{"one_tick_stretch_without_whole_factor", 30, kOneTickAFrame, 0, 1.0001, 10, 10, 1, 30, 90}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

TEST_F(FramePipelineTest, ShutterReachesTheModuleOnlyWithMotionBlur) {
  host.project().comp.shutter_angle = 180;
  host.project().comp.shutter_phase = -90;
  // Only the layer's switch is on at first; the composition's must also be on before the module
  // gets a shutter.
  host.project().layer().motion_blur = true;
  RenderFrameAt(host, 0);
  EXPECT_EQ(log.render_in.shutter_angle, 0); // the composition's switch is off
  host.project().comp.motion_blur = true;
  RenderFrameAt(host, 0);
  EXPECT_EQ(log.render_in.shutter_angle, 1 << 15); // half a frame
  // The phase uses the same scale, a fraction of a full turn with 16 fraction bits: -90 degrees is
  // a quarter turn back, -(1 << 14).
  EXPECT_EQ(log.render_in.shutter_phase, -(1 << 14));
}

TEST_F(FramePipelineTest, RenderCarriesParamsAtTheFrameTimeAndTheLayerAsInput) {
  // Keyframes at 0 s and 1 s. Frame 15 is 0.5 s, so the slider reads 50 and the angle reads -180
  // degrees in 16.16 fixed point.
  host.project().effect().params[SLIDER].value.keyframes = {{0.0, {0.0}}, {1.0, {100.0}}};
  host.project().effect().params[ANGLE].value.keyframes = {{0.0, {0.0}}, {1.0, {-360.0}}};
  const FrameResult result = RenderFrameAt(host, 15);
  ASSERT_EQ(result.err, PF_Err_NONE);
  ASSERT_EQ(log.render_params.size(), size_t(PARAM_COUNT));
  EXPECT_DOUBLE_EQ(log.render_params[SLIDER].u.fs_d.value, 50.0);
  EXPECT_EQ(log.render_params[ANGLE].u.ad.value, -(180 << 16));
  EXPECT_EQ(log.render_params[POPUP].u.pd.value, 2);
  EXPECT_EQ(log.render_params[COLOR].u.cd.value.blue, 3);

  // The input is the 40 x 20 solid itself, not the composition, and the output and in_data match
  // its size.
  const PF_LayerDef& input = log.render_params[0].u.ld;
  EXPECT_EQ(input.width, 40);
  EXPECT_EQ(input.height, 20);
  EXPECT_EQ(log.output.width, 40);
  EXPECT_EQ(log.output.height, 20);
  EXPECT_EQ(log.render_in.width, 40);
  EXPECT_EQ(log.render_in.height, 20);
  EXPECT_EQ(log.render_in.extent_hint.right, 40);
  EXPECT_EQ(log.render_in.quality, PF_Quality_HI);
  ASSERT_NE(result.layer_output, nullptr);
  // The bottom-right pixel has the solid's colour, so the copy reached every row and every column.
  EXPECT_TRUE(Same(At(*result.layer_output, 39, 19), PF_Pixel{255, 200, 100, 50}));
}

TEST_F(FramePipelineTest, OutputIsCompositedWithTheLayerTransform) {
  Layer& layer = host.project().layer();
  layer.anchor_point = Vec3{20, 10, 0}; // the solid's centre
  layer.position = Vec3{160, 120, 0};
  layer.scale = Vec3{200, 200, 100};
  layer.rotation = 90; // 40 x 20 becomes 40 wide, 80 tall after scaling and turning
  const FrameResult result = RenderFrameAt(host, 0);
  ASSERT_EQ(result.err, PF_Err_NONE);
  ASSERT_NE(result.comp_frame, nullptr);
  ASSERT_EQ(result.comp_frame->width(), 320);
  ASSERT_EQ(result.comp_frame->height(), 240);
  const PF_Pixel solid{255, 200, 100, 50};
  const PF_Pixel background{255, 0, 0, 64};
  struct Case {
    int x, y;
    PF_Pixel expected;
  };
  // Around (160, 120) the doubled, turned solid spans x 140 to 180 and y 80 to 160, so each point
  // lies just inside it or just outside it.
  const Case cases[] = {
      {160, 120, solid},      {145, 85, solid},       {174, 155, solid},     // inside the turned solid
      {135, 120, background}, {185, 120, background}, {160, 75, background}, // beyond its edges
      {160, 165, background}, {5, 5, background},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Same(At(*result.comp_frame, c.x, c.y), c.expected)) << c.x << "," << c.y;
  }
}

TEST_F(FramePipelineTest, ATransparentCompositionKeepsStraightColourAtPartlyCoveredEdges) {
  host.project().comp.transparent = true;
  // Edges at half and quarter pixels leave partly covered pixels along every side.
  host.project().layer().position = Vec3{100.5, 50.25, 0}; // edges fall between pixels
  const FrameResult result = RenderFrameAt(host, 0);
  ASSERT_EQ(result.err, PF_Err_NONE);
  const WorldBuffer& frame = *result.comp_frame;
  EXPECT_TRUE(Same(At(frame, 5, 5), PF_Pixel{0, 0, 0, 0})) << "nothing covers it: transparent black";
  EXPECT_TRUE(Same(At(frame, 120, 60), PF_Pixel{255, 200, 100, 50})) << "fully covered";
  int partial = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const PF_Pixel p = At(frame, x, y);
      // Only partly covered pixels are checked; fully transparent and fully opaque ones are
      // skipped.
      if (p.alpha == 0 || p.alpha == 255) continue;
      ++partial;
      // Over transparent black a partly covered pixel is the solid's colour, not a darker one.
      ASSERT_LE(std::abs(p.red - 200) + std::abs(p.green - 100) + std::abs(p.blue - 50), 2)
          << x << "," << y << " alpha " << int(p.alpha);
    }
  }
  EXPECT_GT(partial, 100); // the solid's 40 + 20 edge pixels, twice
}

TEST_F(FramePipelineTest, DownsampleShrinksTheWorldsAndTheFrame) {
  FrameOptions options;
  // Half resolution across and a quarter down. The 40 x 20 output becomes 20 x 5, and the 320 x
  // 240 frame becomes 160 x 60.
  options.downsample_x = PF_RationalScale{1, 2};
  options.downsample_y = PF_RationalScale{1, 4};
  options.quality = PF_Quality_LO;
  const FrameResult result = RenderFrameAt(host, 0, options);
  ASSERT_EQ(result.err, PF_Err_NONE);
  EXPECT_EQ(log.render_in.downsample_x.num, 1);
  EXPECT_EQ(log.render_in.downsample_x.den, 2u);
  EXPECT_EQ(log.render_in.downsample_y.den, 4u);
  EXPECT_EQ(log.render_in.quality, PF_Quality_LO);
  EXPECT_EQ(log.output.width, 20);
  EXPECT_EQ(log.output.height, 5);
  EXPECT_EQ(log.render_in.width, 40) << "in_data holds the layer's full size";
  EXPECT_EQ(log.render_in.height, 20);
  EXPECT_EQ(result.comp_frame->width(), 160);
  EXPECT_EQ(result.comp_frame->height(), 60);
  // The solid at (100, 50) full size lands at (50, 12.5) in the small frame.
  EXPECT_TRUE(Same(At(*result.comp_frame, 55, 14), PF_Pixel{255, 200, 100, 50}));
  // Column 45 lies left of the solid's scaled edge at 50, so only background shows there.
  EXPECT_TRUE(Same(At(*result.comp_frame, 45, 14), PF_Pixel{255, 0, 0, 64}));
}

TEST_F(FramePipelineTest, AModulesFailureIsReportedAndNothingComposited) {
  // The module will refuse this render and set its message.
  log.render_result = PF_Err_OUT_OF_MEMORY;
  const FrameResult result = RenderFrameAt(host, 3);
  EXPECT_EQ(result.err, PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(result.return_msg, "refused");
  EXPECT_NE(result.err_out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0) << "the module asked for its message to show";
  // Where the solid would stand, the composition still holds only its background.
  EXPECT_TRUE(Same(At(*result.comp_frame, 110, 60), PF_Pixel{255, 0, 0, 64}));
}

TEST_F(FramePipelineTest, TextLayerFrameIsTheCompositionAtTheLayersPlace) {
  Layer& layer = host.project().layer();
  layer.type = LayerType::kText;
  layer.text = "Ab";
  layer.font_size = 40;
  layer.fill_color = {20, 240, 160};
  layer.position.keyframes = {{0.0, Vec3{0, 0, 0}}, {1.0, Vec3{300, 240, 0}}};
  const FrameResult result = RenderFrameAt(host, 15); // the layer stands at (150, 120)
  ASSERT_EQ(result.err, PF_Err_NONE);
  // A text layer's output world is the whole composition, 320 x 240, not the text's own box.
  EXPECT_EQ(log.output.width, 320);
  EXPECT_EQ(log.output.height, 240);
  // The frame's corner is the composition's.
  EXPECT_EQ(log.render_in.pre_effect_source_origin_x, 0);
  EXPECT_EQ(log.render_in.pre_effect_source_origin_y, 0);
  // At 100 % and unrotated, the world lies on the composition: every opaque
  // input pixel shows at the same place in the frame.
  const PF_Pixel fill{255, 20, 240, 160};
  const WorldBuffer& out = *result.layer_output;
  long opaque = 0;
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      if (At(out, x, y).alpha != 255) continue;
      ++opaque;
      ASSERT_TRUE(Same(At(*result.comp_frame, x, y), fill)) << x << "," << y;
    }
  }
  EXPECT_GT(opaque, 50);
  // Far below the glyphs only the background shows.
  EXPECT_TRUE(Same(At(*result.comp_frame, 150, 200), PF_Pixel{255, 0, 0, 64}));
}

// Text beyond the composition is not drawn: the frame stays the
// composition's, and the glyphs run off its edge.
TEST_F(FramePipelineTest, TextBeyondTheCompositionIsCutAtItsEdge) {
  Layer& layer = host.project().layer();
  layer.type = LayerType::kText;
  layer.text = "Wide text";
  layer.font_size = 60;
  layer.justification = Justification::kLeft;
  // Placed near the bottom-right corner, so left-justified text runs past the right edge.
  layer.position = Vec3{280, 230, 0};
  const FrameResult result = RenderFrameAt(host, 0);
  ASSERT_EQ(result.err, PF_Err_NONE);
  EXPECT_EQ(log.output.width, 320);
  EXPECT_EQ(log.output.height, 240);
  EXPECT_EQ(log.render_in.width, 320);
  EXPECT_EQ(log.render_in.height, 240);
  long at_right_edge = 0;
  // Counts the rows whose last column is at least partly covered.
  for (int y = 0; y < 240; ++y) at_right_edge += At(*result.layer_output, 319, y).alpha > 0;
  EXPECT_GT(at_right_edge, 10) << "the first letter runs off the right edge";
}

// Where the layer's glyphs land in the composition, worked out on their own:
// anchor point, scale, rotation (clockwise on screen, y down), position, and
// the parent's position.
struct PlacedText {
  Vec2 anchor, position, parent;
  double scale, degrees;
  // Maps a point of the text to the composition: subtract the anchor, scale, turn, then add the
  // position and the parent's position. With the values below, the anchor point itself lands on
  // (130 + 20, 90 + 10) = (150, 100).
  PathPoint Place(PathPoint p) const {
    const double r = degrees * std::numbers::pi / 180;
    const double x = (p.x - anchor[0]) * scale, y = (p.y - anchor[1]) * scale;
    return PathPoint{x * std::cos(r) - y * std::sin(r) + position[0] + parent[0],
                     x * std::sin(r) + y * std::cos(r) + position[1] + parent[1]};
  }
};

// A text layer is continuously rasterized: at 250 %, turned by 30 degrees and
// carried by a moving parent, its input and output worlds are the
// composition's, its glyphs are drawn where its transform places them, and
// the host composites the effect's output as it is.
TEST_F(FramePipelineTest, TextLayerWorldsAreTheCompositionWithTheTransformDrawnIn) {
  Composition& comp = host.project().comp;
  Layer rig;
  rig.name = "rig";
  rig.type = LayerType::kNull;
  // Moves 40 by 20 over one second, so at frame 15, which is 0.5 s, it stands at (20, 10).
  rig.position.keyframes = {{0.0, Vec3{0, 0, 0}}, {1.0, Vec3{40, 20, 0}}};
  comp.layers.push_back(rig);
  Layer& layer = host.project().layer();
  layer.type = LayerType::kText;
  layer.text = "Ab";
  layer.font_size = 30;
  layer.fill_color = {20, 240, 160};
  layer.parent = "rig";
  const PlacedText placed{Vec2{10, -12}, Vec2{130, 90}, Vec2{20, 10}, 2.5, 30}; // the rig at frame 15
  layer.anchor_point = Vec3{placed.anchor[0], placed.anchor[1], 0};
  layer.position = Vec3{placed.position[0], placed.position[1], 0};
  layer.scale = Vec3{250, 250, 100};
  layer.rotation = placed.degrees;
  FrameOptions options;
  options.downsample_x = options.downsample_y = PF_RationalScale{1, 2};
  const FrameResult result = RenderFrameAt(host, 15, options);
  ASSERT_EQ(result.err, PF_Err_NONE);

  EXPECT_EQ(log.render_in.width, 320) << "the composition's, at full resolution";
  EXPECT_EQ(log.render_in.height, 240);
  EXPECT_EQ(log.render_in.extent_hint.right, 160);
  EXPECT_EQ(log.render_in.extent_hint.bottom, 120);
  EXPECT_EQ(log.render_in.pre_effect_source_origin_x, 0);
  EXPECT_EQ(log.render_in.pre_effect_source_origin_y, 0);
  // Both worlds are the composition at half resolution, 160 x 120, while in_data keeps the full
  // size.
  EXPECT_EQ(log.render_params[0].u.ld.width, 160);
  EXPECT_EQ(log.render_params[0].u.ld.height, 120);
  EXPECT_EQ(log.output.width, 160);
  EXPECT_EQ(log.output.height, 120);

  // The covered pixels span the placed glyphs' box, in half-size pixels.
  Box expected;
  // Samples 17 points along each cubic segment of every outline, places them, and halves them for
  // the downsampled world. The box around these points is where the glyphs should fall.
  for (const Outline& outline : HostTextCache(host).Text(layer)->outlines) {
    for (size_t k = 0; k < outline.vertices.size(); ++k) {
      const CubicSegment s = OutlineSegment(outline, k);
      for (int i = 0; i <= 16; ++i) {
        const PathPoint p = placed.Place(PointOnCubic(s, i / 16.0));
        expected.Add(p.x / 2, p.y / 2);
      }
    }
  }
  const WorldBuffer& out = *result.layer_output;
  Box covered;
  const PF_Pixel fill{255, 20, 240, 160};
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      const PF_Pixel p = At(out, x, y);
      if (p.alpha == 0) continue;
      covered.Add(x, y);
      // The pixel's far corner is added as well, so the box covers whole pixels, as the continuous
      // glyph box does.
      covered.Add(x + 1, y + 1);
      if (p.alpha == 255) {
        ASSERT_TRUE(Same(At(*result.comp_frame, x, y), fill)) << x << "," << y;
      }
    }
  }
  ASSERT_FALSE(covered.empty);
  // Each edge of the covered box must agree with the placed glyphs to within one half-size pixel.
  EXPECT_NEAR(covered.min_x, expected.min_x, 1.0);
  EXPECT_NEAR(covered.max_x, expected.max_x, 1.0);
  EXPECT_NEAR(covered.min_y, expected.min_y, 1.0);
  EXPECT_NEAR(covered.max_y, expected.max_y, 1.0);
}

// A text layer without effects is still blurred by the host across the
// shutter: its frame, drawn where the layer stands at the frame's time,
// moves by the layer's own move from the shutter's opening to its closing.
// Moving 300 pixels a second at 30 frames a second with a 180 degree
// shutter, its streak reaches 5 pixels further, at any scale.
TEST_F(FramePipelineTest, ATextLayerWithoutEffectsIsBlurredAlongItsMove) {
  Composition& comp = host.project().comp;
  comp.shutter_angle = 180;
  comp.shutter_phase = -90;
  Layer& layer = host.project().layer();
  layer.type = LayerType::kText;
  layer.text = "I";
  layer.font_size = 60;
  layer.fill_color = {255, 255, 255};
  layer.motion_blur = true;
  layer.effects.clear();
  layer.position.keyframes = {{0.0, Vec3{100, 150, 0}}, {1.0, Vec3{400, 150, 0}}};
  // Renders frame 15 and returns the first and last columns holding any red. The background has no
  // red, so only the white text can light a column.
  const auto lit_columns = [&] {
    const FrameResult result = RenderFrameAt(host, 15);
    EXPECT_EQ(result.err, PF_Err_NONE);
    int first = 1 << 30, last = -1;
    for (int y = 0; y < result.comp_frame->height(); ++y) {
      for (int x = 0; x < result.comp_frame->width(); ++x) {
        if (At(*result.comp_frame, x, y).red == 0) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return std::pair{first, last};
  };
  for (const double scale : {100.0, 200.0}) {
    SCOPED_TRACE(testing::Message() << scale << " %");
    layer.scale = Vec3{scale, scale, 100};
    // Each scale is rendered once still and once blurred, so only the shutter differs between the
    // two spans.
    comp.motion_blur = false;
    const auto [still_first, still_last] = lit_columns();
    comp.motion_blur = true;
    const auto [blurred_first, blurred_last] = lit_columns();
    // At 300 pixels a second a frame is 10 pixels, and a 180 degree shutter stays open for half of
    // it, so blur lengthens the lit span by about 5.
    EXPECT_NEAR((blurred_last - blurred_first) - (still_last - still_first), 5, 1);
    EXPECT_NEAR((blurred_first + blurred_last) / 2.0, (still_first + still_last) / 2.0, 1.0)
        << "the shutter opens a quarter frame before the frame and closes a quarter after";
  }
}

} // namespace
} // namespace minihost
