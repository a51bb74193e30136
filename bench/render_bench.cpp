// The cost of rendering a frame of text against its floor.
//
// Render: the module's render command, as the stand-in host sends it for one
// frame (the layer's input image is drawn once, outside the timing): 20, 200
// and 2 000 glyphs at 1920 x 1080 with the default parameters (a delay of one
// frame), 200 glyphs at 3840 x 2160, with BLUR 10, and with motion blur on a
// moving layer. Pipeline: the host's whole frame for comparison (the layer's
// input image, the render command and the composite into the composition).
// Floor: one cairo fill of the same glyph outlines, in the same place, into a
// cleared full-frame ARGB32 surface. Clear: the host's fill that clears the
// output at the start of every render, the one part that follows the frame.
//
// The machine may be shared: every case repeats and reports its minimum, and
// the process CPU time (all host threads) besides the wall time. Render also
// reports placed_px, the output pixels the host's transform_world computed.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/pixels/pixel_state.h"
#include "minihost/render/frame_pipeline.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/layer_frame.h"
#include "minihost/render/layer_render.h"
#include "minihost/render/param_array.h"
#include "minihost/text/layer_image.h"
#include "minihost/text/text_cache.h"
#include "minihost/time_base.h"

namespace {

constexpr int kFrame = 15;
constexpr double kFontSize = 32;

// Parameter indices in the effect's list.
constexpr PF_ParamIndex kBlur = 4;

enum Style : int { kPlain = 0, kBlur10 = 1, kMotionBlur = 2 };

// `glyphs` letters in words, lines of at most 100 characters.
std::string Paragraph(int glyphs) {
  static const char* kWords[] = {"ravel", "line", "stagger", "frame", "glyph", "delay", "unit", "text", "order", "hue"};
  std::string text;
  int letters = 0;
  int line = 0;
  for (int w = 0; letters < glyphs; ++w) {
    std::string word = kWords[(w * 7) % 10];
    if (int(word.size()) > glyphs - letters) word.resize(size_t(glyphs - letters));
    if (line + int(word.size()) > 100) {
      text += "\n";
      line = 0;
    } else if (line > 0) {
      text += " ";
    }
    text += word;
    line += int(word.size()) + 1;
    letters += int(word.size());
  }
  return text;
}

// The case a benchmark runs: its arguments (glyphs, width, height, style).
struct BenchCase {
  int glyphs;
  int width;
  int height;
  Style style;
};

BenchCase CaseOf(const benchmark::State& state) {
  return BenchCase{int(state.range(0)), int(state.range(1)), int(state.range(2)), Style(state.range(3))};
}

// A host with the module loaded and the text layer set up on a composition
// of the given size.
std::unique_ptr<minihost::Host> MakeHost(int glyphs, int width, int height, Style style) {
  auto host = std::make_unique<minihost::Host>();
  host->LoadModule(RAVELLINE_MODULE_PATH);
  if (host->GlobalSetup() != PF_Err_NONE || host->ParamsSetup() != PF_Err_NONE) return nullptr;
  minihost::Project& project = host->project();
  project.comp.width = width;
  project.comp.height = height;
  project.layer().text = Paragraph(glyphs);
  project.layer().font_size = kFontSize;
  project.layer().justification = minihost::Justification::kLeft;
  const minihost::Vec3 origin{60, 60, 0}; // the first baseline's start: the text's top left
  project.layer().position = origin;
  if (style == kBlur10 && host->SetParam(kBlur, {10}) != PF_Err_NONE) return nullptr;
  if (style == kMotionBlur) {
    project.comp.motion_blur = true;
    project.layer().motion_blur = true;
    const double t = kFrame / project.comp.frame_rate;
    project.layer().position.keyframes = {{t - 1, {origin[0] - 240, origin[1], 0}},
                                          {t + 1, {origin[0] + 240, origin[1], 0}}};
  }
  return host;
}

void SetLabels(benchmark::State& state, int glyphs, int width, int height, Style style) {
  static const char* kStyles[] = {"plain", "blur 10", "motion blur"};
  state.SetLabel(std::to_string(glyphs) + " glyphs " + std::to_string(width) + "x" + std::to_string(height) + " " +
                 kStyles[style]);
}

// The module's render command for frame kFrame, sent as the host's frame
// pipeline sends it; the input image and the output world are made once.
void BM_Render(benchmark::State& state) {
  const auto [glyphs, width, height, style] = CaseOf(state);
  auto host = MakeHost(glyphs, width, height, style);
  if (!host) return state.SkipWithError("the module's set-up failed");

  minihost::RenderingFrame rendering(*host, kFrame);
  const double seconds = minihost::Seconds(minihost::CompTimeOfFrame(host->project().comp, kFrame));
  const minihost::LayerImage input = minihost::RenderLayerImage(*host, seconds, 1.0, 1.0);
  minihost::WorldBuffer output(input.geometry.width, input.geometry.height, minihost::WorldFormat::kArgb8);
  PF_EffectWorld input_world = input.world->View();
  PF_EffectWorld output_world = output.View();
  minihost::ParamArray params(host->project().effect(), seconds, &input_world);

  const long long visited_before = host->State<minihost::PixelState>().transform_pixels_visited;
  for (auto _ : state) {
    host->PrepareCommandRecords();
    PF_InData& in_data = host->in_data();
    in_data.width = input.geometry.width;
    in_data.height = input.geometry.height;
    in_data.extent_hint = PF_Rect{0, 0, input.geometry.width, input.geometry.height};
    in_data.pre_effect_source_origin_x = 0;
    in_data.pre_effect_source_origin_y = 0;
    const PF_Err err = host->SendCommand(PF_Cmd_RENDER, params.data(), &output_world);
    if (err != PF_Err_NONE) return state.SkipWithError("the render failed");
    benchmark::DoNotOptimize(output.data());
  }
  // How many output pixels the host's transform_world computed for a frame.
  const long long visited = host->State<minihost::PixelState>().transform_pixels_visited - visited_before;
  state.counters["placed_px"] = double(visited) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  SetLabels(state, glyphs, width, height, style);
}

// The host's whole frame: input image, render command, composite.
void BM_Pipeline(benchmark::State& state) {
  const auto [glyphs, width, height, style] = CaseOf(state);
  auto host = MakeHost(glyphs, width, height, style);
  if (!host) return state.SkipWithError("the module's set-up failed");
  for (auto _ : state) {
    minihost::FrameResult frame = minihost::RenderFrameAt(*host, kFrame);
    if (frame.err != PF_Err_NONE) return state.SkipWithError("the render failed");
    benchmark::DoNotOptimize(frame.comp_frame->data());
  }
  SetLabels(state, glyphs, width, height, style);
}

// The part of every render that follows the frame's size: the host's fill
// that clears the output world at the start of the render.
void BM_Clear(benchmark::State& state) {
  const int width = int(state.range(1));
  const int height = int(state.range(2));
  minihost::Host host;
  minihost::HostScope scope(host);
  minihost::WorldBuffer output(width, height, minihost::WorldFormat::kArgb8);
  PF_EffectWorld world = output.View();
  for (auto _ : state) {
    if (host.utils().fill(host.effect_ref(), nullptr, nullptr, &world) != PF_Err_NONE) {
      return state.SkipWithError("the fill failed");
    }
    benchmark::DoNotOptimize(output.data());
  }
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

// One cairo fill of the layer's glyph outlines into a cleared full-frame
// surface, where the layer's image lies in the frame.
void BM_Floor(benchmark::State& state) {
  const auto [glyphs, width, height, style] = CaseOf(state);
  auto host = MakeHost(glyphs, width, height, kPlain);
  if (!host) return state.SkipWithError("the module's set-up failed");
  minihost::TextCache cache;
  const std::shared_ptr<const minihost::LayerText> text = cache.Text(host->project().layer());
  const double seconds = minihost::Seconds(minihost::CompTimeOfFrame(host->project().comp, kFrame));
  const minihost::Project& project = host->project();
  const PF_FloatMatrix m = minihost::LayerToFrameMatrix(
      minihost::LayerFrameAt(project, project.comp, project.layer(), 1.0, 1.0), project.comp, project.layer(), seconds);
  cairo_matrix_t layer_to_frame;
  cairo_matrix_init(&layer_to_frame, m.mat[0][0], m.mat[0][1], m.mat[1][0], m.mat[1][1], m.mat[2][0], m.mat[2][1]);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_transform(cr, &layer_to_frame); // the layer's image where it lies in the frame
  unsigned char* data = cairo_image_surface_get_data(surface);
  const size_t bytes = size_t(cairo_image_surface_get_stride(surface)) * size_t(height);
  for (auto _ : state) {
    cairo_surface_flush(surface);
    std::memset(data, 0, bytes);
    cairo_surface_mark_dirty(surface);
    cairo_new_path(cr);
    for (const minihost::Outline& outline : text->outlines) minihost::AddOutlinePath(cr, outline);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(data);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetLabel(std::to_string(glyphs) + " glyphs " + std::to_string(width) + "x" + std::to_string(height));
}

double Minimum(const std::vector<double>& v) {
  double m = v.empty() ? 0.0 : v.front();
  for (double x : v) m = std::min(m, x);
  return m;
}

// RENDER_BENCH_ITERATIONS fixes the iterations of every case, so that two
// runs under a counter (perf stat) differ by a known number of frames.
void FixIterations(benchmark::internal::Benchmark* b) {
  if (const char* n = std::getenv("RENDER_BENCH_ITERATIONS")) b->Iterations(std::max(1, std::atoi(n)));
}

void Cases(benchmark::internal::Benchmark* b, bool styles) {
  FixIterations(b);
  b->Args({20, 1920, 1080, kPlain})->Args({200, 1920, 1080, kPlain})->Args({2000, 1920, 1080, kPlain});
  b->Args({200, 3840, 2160, kPlain});
  if (styles) b->Args({200, 1920, 1080, kBlur10})->Args({200, 1920, 1080, kMotionBlur});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
  b->Repetitions(5)->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Clear)
    ->Args({0, 1920, 1080, 0})
    ->Args({0, 3840, 2160, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Floor)->Apply([](benchmark::internal::Benchmark* b) { Cases(b, false); });
BENCHMARK(BM_Render)->Apply([](benchmark::internal::Benchmark* b) { Cases(b, true); });
BENCHMARK(BM_Pipeline)->Apply([](benchmark::internal::Benchmark* b) { Cases(b, true); });

} // namespace

BENCHMARK_MAIN();
