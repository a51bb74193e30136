// Fuzzes a whole render through the stand-in host with the linked effect: the
// fuzzer picks a project (fuzzed_project.h: the text layer's text and
// transform keyframes, scale 0 and non-finite values included, the
// motion-blur switches, every effect parameter, and a composition of up to
// four layers with instances of their own, parents, trims, opacity, blend
// modes, eased keys and a precomposition at another frame rate; now and then
// paragraph text wrapped in a box), a frame and its downsample, and a fault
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
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "fuzzed_project.h"
#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "minihost/text/text_cache.h"
#include "support/linked_effect.h"

namespace {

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

// Plans up to three faults; with `described`, says which.
void PlanFaults(FuzzedDataProvider& in, minihost::Host& host, std::string* described) {
  const int faults = in.ConsumeIntegralInRange<int>(0, 3);
  for (int f = 0; f < faults; ++f) {
    const int what = in.ConsumeIntegralInRange<int>(0, 2);
    if (what == 2) {
      const auto& suite = kSuites[in.ConsumeIntegralInRange<size_t>(0, std::size(kSuites) - 1)];
      host.faults().MakeSuiteUnavailable(suite[0], std::atoi(suite[1]));
      if (described) *described += std::string("; no ") + suite[0] + " " + suite[1];
      continue;
    }
    const std::string call = kCalls[in.ConsumeIntegralInRange<size_t>(0, std::size(kCalls) - 1)];
    const int nth = in.ConsumeIntegralInRange<int>(0, 8); // 0: every use
    if (what == 0) {
      const A_Err code = kCodes[in.ConsumeIntegralInRange<size_t>(0, std::size(kCodes) - 1)];
      host.faults().FailCall(call, code, nth);
      if (described) *described += "; " + call + " use " + std::to_string(nth) + " fails with " + std::to_string(code);
    } else {
      host.faults().NullHandle(call, nth);
      if (described) *described += "; " + call + " use " + std::to_string(nth) + " gives a null handle";
    }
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
    // The pool's parallel path, without crowding one process a core. The
    // check of scripts/test asks for one thread: which thread takes which
    // rows, and counts two threads bump at once, change the coverage, and a
    // run with a fixed seed must give the same inputs every time.
    const char* threads = std::getenv("RENDER_FUZZER_PIXEL_THREADS");
    host.pixel_threads = threads != nullptr && std::string(threads) == "1" ? 1 : 2;
    // A layer placed far away through its parents gets a frame of up to a
    // gigabyte, which takes seconds and shows nothing a small one does not:
    // the host refuses worlds beyond a megapixel (the refusals are covered).
    host.max_world_pixels = 1 << 20;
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
  minihost::Project& project = host.project();
  project = minihost::Project{};
  project.comp.width = 96;
  project.comp.height = 64;
  project.layer().frame_margin = 4;
  project.effect() = shared.set_up;

  ravelline_fuzz::FuzzSingleLayerScene(in, project);
  ravelline_fuzz::FuzzEffectValues(in, project.effect());
  static const bool describe = std::getenv("RENDER_FUZZER_DESCRIBE") != nullptr;
  std::string faults;
  PlanFaults(in, host, describe ? &faults : nullptr);
  minihost::FrameOptions options;
  options.downsample_x = {1, in.ConsumeIntegralInRange<A_u_long>(1, 4)};
  options.downsample_y = {1, in.ConsumeIntegralInRange<A_u_long>(1, 4)};
  const int frame = in.ConsumeIntegralInRange<int>(-5, 120);
  // After the frame, so that older inputs keep their meaning at the default
  // base: one tick a frame, or NTSC's 30000/1001.
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
  case 1:
    project.comp.time_base = minihost::TimeBase{30, 1};
    break;
  case 2:
    project.comp.frame_rate = 30000.0 / 1001.0;
    project.comp.time_base = minihost::TimeBase{30000, 1001};
    break;
  default:
    break;
  }
  // Last of all, for the same reason.
  ravelline_fuzz::FuzzComposition(in, project, shared.set_up);
  // After that: now and then the first layer is paragraph text, wrapped in a box.
  if (in.ConsumeIntegralInRange<int>(0, 3) == 1) {
    const double width = in.ConsumeFloatingPointInRange<double>(1, 120);
    project.layer().box = std::array<double, 2>{width, in.ConsumeFloatingPointInRange<double>(1, 120)};
  }

  if (describe) {
    std::fprintf(stderr, "frame %d at 1/%u x 1/%u%s\n", frame, options.downsample_x.den, options.downsample_y.den,
                 faults.c_str());
    ravelline_fuzz::DescribeProject(project, stderr);
  }
  try {
    minihost::RenderFrameAt(host, frame, options);
  } catch (const std::exception&) {
    // The host could not lay out or place a layer: the commands sent before
    // that must have given everything back all the same.
  }

  // Suites are counted with the handles: balanced means every one came back.
  if (!host.accounting().Balanced()) Fail("left with the host: " + host.accounting().Summary());
  return 0;
}
