// Frames per second of ravelline-render on the demo at 1920 x 1080, end to
// end: the tool runs as a child process over the demo's frames, side by side
// in one run, writing
//
//   png:1/mp4:0   PNG frames alone (--video none)
//   png:1/mp4:1   PNG frames and the mp4 (the tool's default)
//   png:0/mp4:1   the mp4 alone (--frames-out none): frames piped to ffmpeg
//
// in one process on one or two render threads (jobs:1, threads:1 or 2) and
// in two processes of one render thread each (jobs:2, threads:1).
//
// The demo is scaled by 1.5 to 1920 x 1080: its sizes, positions and font.
// Run it by hand in an optimised build, on a machine as quiet as it can be
// (see `uptime`): every case repeats three times; read the medians. `fps`
// counts frames per second of wall time; `cpu_s` the seconds the tool and its
// children (workers, ffmpeg) spent on the processors per run, `cpu_ms_frame`
// the same in milliseconds a frame.
//
// TOOL_BENCH_TOOL runs another build of the tool (an older one, say), and
// TOOL_BENCH_RUNS sets the runs of each case; bench/side_by_side runs two
// builds in turn through this benchmark.
//
//   cmake --preset release && cmake --build --preset release --target tool_throughput_bench
//   build/release/bench/tool_throughput_bench
//   TOOL_BENCH_FRAMES=30 build/release/bench/tool_throughput_bench   # the first 30 frames only
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "full_hd_demo.h"
#include "tools/ravelline_render/base/child_process.h"

namespace {

struct Workspace {
  std::filesystem::path dir;
  std::filesystem::path scene;
  int frames = 90;

  Workspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelline-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir = pattern;
    scene = ravelline_bench::WriteFullHdDemo(dir);
    if (const char* n = std::getenv("TOOL_BENCH_FRAMES")) frames = std::clamp(std::atoi(n), 1, 90);
  }
  ~Workspace() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

Workspace& TheWorkspace() {
  static Workspace workspace;
  return workspace;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_Tool(benchmark::State& state) {
  const bool png = state.range(0) != 0;
  const bool mp4 = state.range(1) != 0;
  const int jobs = int(state.range(2));
  const int threads = int(state.range(3));
  Workspace& workspace = TheWorkspace();
  if (workspace.scene.empty()) return state.SkipWithError("no scratch directory");
  const std::filesystem::path out = workspace.dir / "out";
  const char* tool = std::getenv("TOOL_BENCH_TOOL");
  std::vector<std::string> args{tool != nullptr && *tool != '\0' ? tool : RAVELLINE_RENDER_TOOL,
                                workspace.scene.string(),
                                "-o",
                                out.string(),
                                "--frames",
                                "1-" + std::to_string(workspace.frames),
                                "--jobs",
                                std::to_string(jobs),
                                "--render-threads",
                                std::to_string(threads),
                                "-q"};
  args.insert(args.end(), {"--video", mp4 ? "mp4" : "none", "--frames-out", png ? "png" : "none"});
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    const double cpu_before = ChildrenCpuSeconds();
    state.ResumeTiming();
    const int status = ravelline_render::SpawnProgram(args).Wait();
    state.PauseTiming();
    cpu += ChildrenCpuSeconds() - cpu_before;
    if (!ravelline_render::ExitedWithZero(status)) {
      state.SkipWithError(("the tool failed: " + ravelline_render::WaitStatusText(status)).c_str());
      break;
    }
    state.ResumeTiming();
  }
  state.counters["fps"] = benchmark::Counter(double(workspace.frames), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ms_frame"] =
      benchmark::Counter(cpu * 1000 / workspace.frames, benchmark::Counter::kAvgIterations);
}

// The tool's default run (png:1/mp4:1/jobs:1/threads:2 here), what it was
// before render threads (jobs:2/threads:1), and each output alone.
BENCHMARK(BM_Tool)
    ->ArgNames({"png", "mp4", "jobs", "threads"})
    ->Args({1, 1, 1, 2})
    ->Args({1, 1, 2, 1})
    ->Args({1, 1, 1, 1})
    ->Args({1, 0, 1, 2})
    ->Args({1, 0, 2, 1})
    ->Args({0, 1, 1, 2})
    ->Apply(ravelline_bench::WholeRunTiming);

} // namespace

BENCHMARK_MAIN();
