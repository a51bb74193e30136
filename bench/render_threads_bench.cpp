// The demo at 1920 x 1080 in one process, rendered by the host's render queue
// with no encoder and no file: every frame of it, at 1 and 2 render threads,
// each with a pixel pool of 1 or 2 threads. `fps` counts frames per second of
// wall time, `cpu_s` the processor seconds of the whole process per run, so
// the pool's overhead reads as the CPU one render thread spends with two
// pixel threads against one; `cpu_ms_frame` the same in milliseconds a frame.
//
// Run it by hand in an optimised build, on a machine as quiet as it can be;
// every case repeats three times: read the medians.
//
//   cmake --preset release && cmake --build --preset release --target render_threads_bench
//   build/release/bench/render_threads_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "full_hd_demo.h"
#include "minihost/host.h"
#include "minihost/render/render_queue.h"
#include "tools/ravelline_render/run/render_job.h"

namespace {

constexpr int kFrames = 90;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_DemoFrames(benchmark::State& state) {
  const int render_threads = int(state.range(0));
  const int pixel_threads = int(state.range(1));
  minihost::Host host;
  host.pixel_threads = pixel_threads;
  ravelline_bench::PrepareFullHdDemoHost(host);
  std::vector<int> frames(kFrames);
  std::iota(frames.begin(), frames.end(), 0);
  minihost::QueueOptions options;
  options.render_threads = render_threads;
  bool failed = false;
  const minihost::QueuedFrameCallback check = [&](int, minihost::FrameResult& result) {
    if (result.err != PF_Err_NONE) failed = true;
  };
  double cpu = 0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    minihost::RenderQueue(host, frames, options, nullptr, check);
    cpu += ProcessCpuSeconds() - before;
  }
  if (failed) state.SkipWithError("a frame failed");
  state.counters["fps"] = benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ms_frame"] = benchmark::Counter(cpu * 1000 / kFrames, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_DemoFrames)
    ->ArgNames({"render_threads", "pixel_threads"})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Apply(ravelline_bench::WholeRunTiming);

} // namespace

BENCHMARK_MAIN();
