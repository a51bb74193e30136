// The cost of a frame of a composition of several layers against the same
// layers each rendered alone.
//
// Composition: one frame of a 1920 x 1080 composition, top first: four text
// layers with the effect (different texts, sizes and delays; two of them
// moving, one at 80 % opacity), a precomposition layer whose composition
// (1280 x 240) holds a fifth text layer with the effect, and a 1920 x 1080
// PNG plate at the bottom, written into a temporary folder at start and
// opened as the renderer opens footage (ravelline_render::OpenFootage).
// LayerAlone: each of those six layers in a composition of its own (the same
// size, background and frame) holding only that layer. LayersAlone: the six
// of them one after another, the sum the whole frame is measured against.
// CompositionFrames: thirty frames of the composition through the host's
// render queue, on one render thread and on two.
//
// Every effect instance is declared standing on itself, as a host declares
// the instances of a project, and latched as used so that no render detects
// its fill colour. The machine may be shared: every case repeats and
// reports its minimum, and the process CPU time besides the wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "minihost/host.h"
#include "minihost/pixels/world_buffer.h"
#include "minihost/render/frame_pipeline.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/render_queue.h"
#include "params/param_ids.h"
#include "tools/ravelline_render/footage/footage.h"
#include "tools/ravelline_render/output/png_output.h"

namespace {

using minihost::Vec3;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrame = 20; // two thirds through the moving layers' keys

struct TextSpec {
  const char* name;
  const char* text;
  double font_size;
  Vec3 from; // position at 0 s
  Vec3 to;   // position at 1 s
  double delay_frames;
  double opacity; // layer opacity, percent
};

const TextSpec kTexts[] = {
    {"title", "RAVELLINE", 160, {360, 330, 0}, {480, 330, 0}, 3, 100},
    {"subtitle", "text that arrives a glyph at a time", 64, {360, 470, 0}, {360, 470, 0}, 1, 100},
    {"caption", "each unit a frame later than the one before", 40, {360, 560, 0}, {300, 600, 0}, 2, 80},
    {"credits", "words\nin small\nlines", 32, {1560, 120, 0}, {1560, 120, 0}, 0.5, 100},
};
const TextSpec kInnerText{"lower third", "a precomposed line", 56, {40, 150, 0}, {80, 150, 0}, 2, 100};
constexpr const char* kInnerComp = "lower third";

// The layers of the composition, top first: the four texts, the
// precomposition, the plate.
constexpr int kLayerCount = 6;
const char* LayerName(int index) {
  if (index < 4) return kTexts[index].name;
  return index == 4 ? "precomposition" : "plate";
}

// A 1920 x 1080 opaque PNG (a gradient with a grid) in a temporary folder,
// removed when the program ends.
class Plate {
 public:
  Plate() {
    char pattern[] = "/tmp/composition_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    folder_ = pattern;
    path_ = folder_ / "plate.png";
    minihost::WorldBuffer world(kWidth, kHeight, minihost::WorldFormat::kArgb8);
    const PF_EffectWorld view = world.View();
    for (A_long y = 0; y < kHeight; ++y) {
      PF_Pixel8* row = minihost::PixelRow8(view, y);
      for (A_long x = 0; x < kWidth; ++x) {
        const bool line = x % 120 == 0 || y % 120 == 0;
        row[x] = PF_Pixel8{255, A_u_char(line ? 200 : x * 255 / kWidth), A_u_char(line ? 200 : y * 255 / kHeight),
                           A_u_char(line ? 200 : 96)};
      }
    }
    ravelline_render::WritePng(view, path_);
  }
  ~Plate() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

const Plate& ThePlate() {
  static const Plate plate;
  return plate;
}

minihost::Layer TextLayer(const TextSpec& spec) {
  minihost::Layer layer;
  layer.name = spec.name;
  layer.text = spec.text;
  layer.font_size = spec.font_size;
  layer.justification = minihost::Justification::kLeft;
  layer.opacity = spec.opacity;
  if (spec.from == spec.to) {
    layer.position = spec.from;
  } else {
    layer.position.keyframes = {{0.0, spec.from}, {1.0, spec.to}};
  }
  layer.effects.emplace_back();
  return layer;
}

minihost::Layer PrecompLayer() {
  minihost::Layer layer;
  layer.name = LayerName(4);
  layer.type = minihost::LayerType::kPrecomp;
  layer.composition = kInnerComp;
  layer.position = Vec3{320, 780, 0};
  return layer;
}

minihost::Layer PlateLayer() {
  minihost::Layer layer;
  layer.name = LayerName(5);
  layer.type = minihost::LayerType::kImage;
  layer.source = ThePlate().path().string();
  layer.footage = ravelline_render::OpenFootage(layer.source, ravelline_render::FootageKind::kImage, {});
  layer.position = Vec3{0, 0, 0};
  return layer;
}

minihost::Layer LayerAt(int index) {
  if (index < 4) return TextLayer(kTexts[index]);
  return index == 4 ? PrecompLayer() : PlateLayer();
}

void SetValue(minihost::EffectInstance& effect, ravelline::ParamIndex index, double value) {
  effect.params.at(size_t(index)).value.Set({value});
}

// Declares the parameters of the instance of `layer` standing on it, and
// gives it its delay.
bool DeclareInstance(minihost::Host& host, minihost::Layer& layer, double delay_frames) {
  minihost::EffectInstance& effect = layer.effects.front();
  {
    minihost::TargetScope scope(host, minihost::TargetOf(host, &effect, A_Time{0, 3000}));
    if (host.DeclareParams() != PF_Err_NONE) return false;
  }
  SetValue(effect, ravelline::DELAY_FRAMES, delay_frames);
  SetValue(effect, ravelline::IS_INIT, 1);
  return true;
}

// A host with the module loaded and the composition: every layer, or only
// the layer at `only`.
std::unique_ptr<minihost::Host> MakeHost(int only = -1) {
  auto host = std::make_unique<minihost::Host>();
  host->LoadModule(RAVELLINE_MODULE_PATH);
  if (host->GlobalSetup() != PF_Err_NONE) return nullptr;
  minihost::Project& project = host->project();
  minihost::Composition inner;
  inner.width = 1280;
  inner.height = 240;
  inner.transparent = true;
  inner.layers.push_back(TextLayer(kInnerText));
  project.compositions[kInnerComp] = std::move(inner);

  minihost::Composition& comp = project.comp;
  comp.width = kWidth;
  comp.height = kHeight;
  comp.background = {16, 16, 24};
  comp.layers.clear();
  for (int i = 0; i < kLayerCount; ++i) {
    if (only < 0 || only == i) comp.layers.push_back(LayerAt(i));
  }
  if (!DeclareInstance(*host, project.compositions[kInnerComp].layers.front(), kInnerText.delay_frames)) return nullptr;
  for (minihost::Layer& layer : comp.layers) {
    if (layer.effects.empty()) continue;
    const auto spec =
        std::find_if(std::begin(kTexts), std::end(kTexts), [&](const TextSpec& t) { return layer.name == t.name; });
    if (!DeclareInstance(*host, layer, spec->delay_frames)) return nullptr;
  }
  return host;
}

// One frame of the host's main composition; false when a layer failed.
bool RenderOnce(minihost::Host& host) {
  const minihost::FrameResult frame = minihost::RenderFrameAt(host, kFrame);
  benchmark::DoNotOptimize(frame.comp_frame->data());
  return frame.err == PF_Err_NONE;
}

void BM_Composition(benchmark::State& state) {
  auto host = MakeHost();
  if (!host) return state.SkipWithError("the module's set-up failed");
  for (auto _ : state) {
    if (!RenderOnce(*host)) return state.SkipWithError("the render failed");
  }
  state.SetLabel("6 layers, 5 instances");
}

void BM_LayerAlone(benchmark::State& state) {
  const int index = int(state.range(0));
  auto host = MakeHost(index);
  if (!host) return state.SkipWithError("the module's set-up failed");
  for (auto _ : state) {
    if (!RenderOnce(*host)) return state.SkipWithError("the render failed");
  }
  state.SetLabel(LayerName(index));
}

void BM_LayersAlone(benchmark::State& state) {
  std::vector<std::unique_ptr<minihost::Host>> hosts;
  for (int i = 0; i < kLayerCount; ++i) {
    hosts.push_back(MakeHost(i));
    if (!hosts.back()) return state.SkipWithError("the module's set-up failed");
  }
  for (auto _ : state) {
    for (auto& host : hosts) {
      if (!RenderOnce(*host)) return state.SkipWithError("the render failed");
    }
  }
  state.SetLabel("the six layers, each in a composition of its own");
}

// Frames 0 to 29 of the composition through the host's render queue on 1
// or 2 render threads, each with a pixel pool of the cores left.
void BM_CompositionFrames(benchmark::State& state) {
  const int render_threads = int(state.range(0));
  auto host = MakeHost();
  if (!host) return state.SkipWithError("the module's set-up failed");
  host->pixel_threads = std::max(1, int(std::thread::hardware_concurrency()) / render_threads);
  std::vector<int> frames(30);
  for (int i = 0; i < 30; ++i) frames[size_t(i)] = i;
  minihost::QueueOptions options;
  options.render_threads = render_threads;
  bool failed = false;
  for (auto _ : state) {
    minihost::RenderQueue(*host, frames, options, nullptr, [&](int, minihost::FrameResult& frame) {
      if (frame.err != PF_Err_NONE) failed = true;
    });
  }
  if (failed) state.SkipWithError("the render failed");
  state.counters["fps"] = benchmark::Counter(double(frames.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(std::to_string(render_threads) + " render threads");
}

double Minimum(const std::vector<double>& v) {
  double m = v.empty() ? 0.0 : v.front();
  for (double x : v) m = std::min(m, x);
  return m;
}

// COMPOSITION_BENCH_ITERATIONS fixes the iterations of every case, so that
// runs under a counter (perf stat) compare known numbers of frames.
void Timing(benchmark::internal::Benchmark* b) {
  if (const char* n = std::getenv("COMPOSITION_BENCH_ITERATIONS")) b->Iterations(std::max(1, std::atoi(n)));
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
  b->Repetitions(5)->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Composition)->Apply(Timing);
BENCHMARK(BM_LayerAlone)->DenseRange(0, kLayerCount - 1)->Apply(Timing);
BENCHMARK(BM_LayersAlone)->Apply(Timing);
BENCHMARK(BM_CompositionFrames)
    ->ArgName("render_threads")
    ->Arg(1)
    ->Arg(2)
    ->Apply(Timing)
    ->Repetitions(3)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
