// Fuzzes a whole render through the stand-in host with the linked effect: the
// fuzzer picks the text, the layer's transform keyframes (scale 0 and
// non-finite values included), the motion-blur switches, every effect
// parameter (mostly inside its declared range, sometimes outside) and a fault
// plan (failing calls, null handles, missing suites).
//
// Checks, besides the sanitizers: the host records no violation (nothing
// handed back that it did not hand out), every suite is released, and every
// handle is back, failed releases included.
//
// One host serves the whole run (module attached, global set-up done, fonts
// open, threads started); each input builds its project afresh and leaves
// nothing behind, so its counts start from zero.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_values.h"
#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "minihost/text/text_cache.h"
#include "params/param_ids.h"
#include "support/linked_effect.h"

namespace {

using ravelline_fuzz::AnyDouble;
using ravelline_fuzz::DoubleIn;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "render_fuzzer: %s\n", what.c_str());
  std::abort();
}

// Every call the host serves to the effect.
constexpr const char* kCalls[] = {
    "AcquireSuite",
    "ReleaseSuite",
    "fill",
    "iterate",
    "transform_world",
    "transfer_rect",
    "AEGP_GetEffectLayer",
    "AEGP_GetLayerObjectType",
    "AEGP_GetLayerParentComp",
    "AEGP_GetLayerFlags",
    "AEGP_GetCompFlags",
    "AEGP_ConvertLayerToCompTime",
    "AEGP_ConvertCompToLayerTime",
    "AEGP_GetLayerToWorldXform",
    "AEGP_MatrixDecompose4",
    "AEGP_GetLayerStreamValue",
    "AEGP_GetNewEffectForEffect",
    "AEGP_DisposeEffect",
    "AEGP_GetNewEffectStreamByIndex",
    "AEGP_DisposeStream",
    "AEGP_GetNewStreamValue",
    "AEGP_DisposeStreamValue",
    "AEGP_GetNewTextOutlines",
    "AEGP_GetNumTextOutlines",
    "AEGP_GetIndexedTextOutline",
    "AEGP_DisposeTextOutlines",
    "PF_PathNumSegments",
    "PF_PathVertexInfo",
    "AEGP_New",
    "AEGP_Dispose",
    "AEGP_FillOutPFEffectWorld",
    "AEGP_FastBlur",
    "AEGP_IterateGeneric",
    "PF_GetFloatingPointColorFromColorDef",
    "PF_NewWorld",
    "PF_DisposeWorld",
};

constexpr const char* kSuites[][2] = {
    {"AEGP PF Interface Suite", "1"},  {"AEGP Layer Suite", "11"}, {"AEGP Layer Suite", "13"},
    {"AEGP Layer Suite", "14"},        {"AEGP Comp Suite", "21"},  {"AEGP Text Layer Suite", "1"},
    {"PF Path Data Suite", "1"},       {"AEGP Math Suite", "1"},   {"AEGP Stream Suite", "8"},
    {"AEGP Stream Suite", "9"},        {"AEGP Effect Suite", "3"}, {"AEGP World Suite", "3"},
    {"AEGP Iterate Suite", "1"},       {"PF Iterate8 Suite", "1"}, {"PF ColorParamSuite", "1"},
    {"PF World Transform Suite", "1"}, {"PF World Suite", "2"},
};

constexpr A_Err kCodes[] = {1, 2, 3, 4, 7, 13, 512, 516, -1};

void PlanFaults(FuzzedDataProvider& in, minihost::Host& host) {
  const int faults = in.ConsumeIntegralInRange<int>(0, 3);
  for (int f = 0; f < faults; ++f) {
    const int what = in.ConsumeIntegralInRange<int>(0, 2);
    if (what == 2) {
      const auto& suite = kSuites[in.ConsumeIntegralInRange<size_t>(0, std::size(kSuites) - 1)];
      host.faults().MakeSuiteUnavailable(suite[0], std::atoi(suite[1]));
      continue;
    }
    const std::string call = kCalls[in.ConsumeIntegralInRange<size_t>(0, std::size(kCalls) - 1)];
    const int nth = in.ConsumeIntegralInRange<int>(0, 8); // 0: every use
    if (what == 0) {
      host.faults().FailCall(call, kCodes[in.ConsumeIntegralInRange<size_t>(0, std::size(kCodes) - 1)], nth);
    } else {
      host.faults().NullHandle(call, nth);
    }
  }
}

template <typename Value>
void Keyframes(FuzzedDataProvider& in, minihost::Animated<Value>& property, Value (*pick)(FuzzedDataProvider&)) {
  property.Set(pick(in));
  const int keys = in.ConsumeIntegralInRange<int>(0, 3);
  double time = DoubleIn(in, -1.0, 1.0);
  for (int k = 0; k < keys; ++k) {
    property.keyframes.push_back({time, pick(in)});
    time += DoubleIn(in, 0.0, 1.0);
  }
}

minihost::Vec3 AnyPoint(FuzzedDataProvider& in) {
  return {in.ConsumeBool() ? DoubleIn(in, -200, 400) : AnyDouble(in),
          in.ConsumeBool() ? DoubleIn(in, -200, 400) : AnyDouble(in), 0};
}

minihost::Vec3 AnyScale(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
  case 0:
    return {0, 0, 100};
  case 1: {
    const double s = AnyDouble(in);
    return {s, in.ConsumeBool() ? s : AnyDouble(in), 100};
  }
  default:
    return {DoubleIn(in, -300, 300), DoubleIn(in, -300, 300), 100};
  }
}

double AnyAngle(FuzzedDataProvider& in) { return in.ConsumeBool() ? DoubleIn(in, -720, 720) : AnyDouble(in); }

// Mostly inside the range the control's slider offers (so that inputs stay
// quick), sometimes anywhere in the declared valid range, and now and then
// outside it.
std::vector<double> ParamValue(FuzzedDataProvider& in, const PF_ParamDef& def) {
  const int where = in.ConsumeIntegralInRange<int>(0, 7);
  const bool outside = where == 0;
  switch (def.param_type) {
  case PF_Param_FLOAT_SLIDER: {
    const double low = def.u.fs_d.valid_min;
    const double high = def.u.fs_d.valid_max;
    const double span = high - low;
    if (outside) return {DoubleIn(in, low - span, high + span)};
    if (where <= 2) return {DoubleIn(in, low, high)};
    return {DoubleIn(in, def.u.fs_d.slider_min, def.u.fs_d.slider_max)};
  }
  case PF_Param_POPUP:
    return {double(in.ConsumeIntegralInRange<int>(outside ? -2 : 1, def.u.pd.num_choices + (outside ? 3 : 0)))};
  case PF_Param_CHECKBOX:
    return {double(in.ConsumeBool())};
  case PF_Param_COLOR:
    return {double(in.ConsumeIntegral<uint8_t>()), double(in.ConsumeIntegral<uint8_t>()),
            double(in.ConsumeIntegral<uint8_t>()), double(in.ConsumeIntegral<uint8_t>())};
  case PF_Param_ANGLE:
    return {DoubleIn(in, -32767, 32767)};
  default:
    return {};
  }
}

// Blur and stroke widen every unit's world by their size on each side, and
// the time of a render grows with the square: they stay below this many
// pixels, which still gives every unit a margin of its own.
constexpr double kMostMargin = 16;

void FuzzEffectValues(FuzzedDataProvider& in, minihost::Host& host) {
  auto& params = host.project().effect().params;
  for (size_t index = 0; index < params.size(); ++index) {
    minihost::EffectParam& param = params[index];
    if (param.value.constant.empty() || !in.ConsumeBool()) continue;
    const bool costly = index == size_t(ravelline::BLUR) || index == size_t(ravelline::STROKE_WIDTH);
    auto pick = [&] {
      std::vector<double> value = ParamValue(in, param.def);
      if (costly) value[0] = std::min(value[0], kMostMargin);
      return value;
    };
    param.value.Set(pick());
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) { // animated
      param.value.keyframes = {{0.0, param.value.constant}, {DoubleIn(in, 0.01, 2.0), pick()}};
    }
  }
}

void FuzzLayer(FuzzedDataProvider& in, minihost::Project& project) {
  project.comp.motion_blur = in.ConsumeBool();
  project.comp.shutter_angle = DoubleIn(in, 0, 720);
  project.comp.shutter_phase = DoubleIn(in, -360, 360);
  minihost::Layer& layer = project.layer();
  // Up to 24 bytes are read and 12 kept: a unit's world and its blur are
  // most of a render's time, and a dozen units reach every ordering and
  // range the effect has.
  layer.text = in.ConsumeRandomLengthString(24);
  layer.text.resize(std::min<size_t>(layer.text.size(), 12));
  layer.font_size = in.ConsumeBool() ? 20 : DoubleIn(in, 0, 40);
  layer.motion_blur = in.ConsumeBool();
  layer.justification = static_cast<minihost::Justification>(in.ConsumeIntegralInRange<int>(0, 2));
  static constexpr double kStretch[] = {1.0, -1.0, 0.5, 2.0, -0.25};
  layer.time_stretch = kStretch[in.ConsumeIntegralInRange<size_t>(0, std::size(kStretch) - 1)];
  layer.in_point = DoubleIn(in, -1, 1);
  Keyframes(in, layer.position, &AnyPoint);
  Keyframes(in, layer.anchor_point, &AnyPoint);
  Keyframes(in, layer.scale, &AnyScale);
  Keyframes(in, layer.rotation, &AnyAngle);
}

// With RENDER_FUZZER_DESCRIBE set, a replayed input prints what it renders.
void Describe(minihost::Host& host, int frame, const minihost::FrameOptions& options) {
  const minihost::Project& p = host.project();
  std::string text;
  for (char c : p.layer().text) text += (c >= 32 && c < 127) ? std::string(1, c) : "\\x" + std::to_string(uint8_t(c));
  std::fprintf(stderr, "frame %d at 1/%u x 1/%u; text \"%s\" at %g px; motion blur comp %d layer %d\n", frame,
               options.downsample_x.den, options.downsample_y.den, text.c_str(), p.layer().font_size,
               p.comp.motion_blur, p.layer().motion_blur);
  auto keys = [](const char* name, const minihost::Animated<minihost::Vec3>& a) {
    std::fprintf(stderr, "%s %g %g", name, a.constant[0], a.constant[1]);
    for (const auto& [t, v] : a.keyframes) std::fprintf(stderr, " | %g: %g %g", t, v[0], v[1]);
    std::fprintf(stderr, "\n");
  };
  keys("position", p.layer().position);
  keys("anchor", p.layer().anchor_point);
  keys("scale", p.layer().scale);
  for (size_t i = 1; i < p.effect().params.size(); ++i) {
    const auto& v = p.effect().params[i].value;
    if (v.constant.empty()) continue;
    std::fprintf(stderr, "param %zu:", i);
    for (double x : v.constant) std::fprintf(stderr, " %g", x);
    for (const auto& [t, k] : v.keyframes) std::fprintf(stderr, " | %g: %g", t, k.empty() ? 0.0 : k[0]);
    std::fprintf(stderr, "\n");
  }
}

// One host for the whole run, with the linked effect attached, its global
// set-up done and its fonts opened: an input only replaces the project. The
// instance as parameter set-up and the first UI update leave it is kept too,
// and every input's instance starts from a copy of it, which spares each
// input the set-up's layer render.
struct SharedHost {
  minihost::Host host;
  minihost::EffectInstance set_up;
};

SharedHost& Shared() {
  static SharedHost* shared = [] {
    // Never destroyed: libFuzzer may exit from another thread while an input
    // renders.
    auto* s = new SharedHost;
    minihost::Host& host = s->host;
    host.pixel_threads = 2; // the pool's parallel path, without crowding one process a core
    host.project().layer().text = "A";
    host.project().layer().font_size = 20;
    host.AttachModule(ravelline_test::LinkedModule());
    if (host.GlobalSetup() != PF_Err_NONE || host.ParamsSetup() != PF_Err_NONE) Fail("set-up failed");
    if (!host.accounting().Balanced()) Fail("set-up left with the host: " + host.accounting().Summary());
    s->set_up = host.project().effect();
    return s;
  }();
  return *shared;
}

// What one input leaves with the shared host goes when the input ends, so
// that every allocation of an input is freed within it (libFuzzer reruns an
// input that ends with more allocations than frees, looking for a leak): the
// project, its laid-out texts, the fault plan and the counts (checked before).
class InputScope {
 public:
  explicit InputScope(minihost::Host& host) : host_(host) {}
  ~InputScope() {
    host_.faults().Clear();
    host_.accounting().Reset();
    host_.project() = minihost::Project{};
    minihost::HostTextCache(host_).ForgetTexts();
  }
  InputScope(const InputScope&) = delete;
  InputScope& operator=(const InputScope&) = delete;

 private:
  minihost::Host& host_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  SharedHost& shared = Shared();
  minihost::Host& host = shared.host;
  const InputScope input(host);
  host.project() = minihost::Project{};
  host.project().comp.width = 96;
  host.project().comp.height = 64;
  host.project().layer().frame_margin = 4;
  host.project().effect() = shared.set_up;

  FuzzLayer(in, host.project());
  FuzzEffectValues(in, host);
  PlanFaults(in, host);
  minihost::FrameOptions options;
  options.downsample_x = {1, in.ConsumeIntegralInRange<A_u_long>(1, 4)};
  options.downsample_y = {1, in.ConsumeIntegralInRange<A_u_long>(1, 4)};
  const int frame = in.ConsumeIntegralInRange<int>(-5, 120);
  // Last, so that older inputs keep their meaning at the default base: one
  // tick a frame, or NTSC's 30000/1001.
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
  case 1:
    host.project().comp.time_base = minihost::TimeBase{30, 1};
    break;
  case 2:
    host.project().comp.frame_rate = 30000.0 / 1001.0;
    host.project().comp.time_base = minihost::TimeBase{30000, 1001};
    break;
  default:
    break;
  }

  if (std::getenv("RENDER_FUZZER_DESCRIBE") != nullptr) Describe(host, frame, options);
  try {
    minihost::RenderFrameAt(host, frame, options);
  } catch (const std::exception&) {
    // The host could not lay out or place the layer: the commands sent before
    // that must have given everything back all the same.
  }

  // Suites are counted with the handles: balanced means every one came back.
  if (!host.accounting().Balanced()) Fail("left with the host: " + host.accounting().Summary());
  return 0;
}
