// PNG frames as the tool writes them: the time to encode a 1920 x 1080 frame
// of the demo against the size of the file, for zlib levels 1, 3 and 6 and
// the row filters none, sub, up, paeth and all five (libpng choosing per row;
// libpng's own default is level 6 with all five). Three frames of the demo,
// rendered once at start (early, middle, late), are encoded in turn;
// `bytes` is their mean size. The tool's choice is kFramePng
// (tools/ravelline_render/png_output.h).
//
//   cmake --preset release && cmake --build --preset release --target png_encode_bench
//   build/release/bench/png_encode_bench
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "full_hd_demo.h"
#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "tools/ravelline_render/output/png_output.h"
#include "tools/ravelline_render/run/render_job.h"

namespace {

struct DemoFrames {
  std::vector<std::unique_ptr<minihost::WorldBuffer>> frames;
  DemoFrames() {
    minihost::Host host;
    ravelline_bench::PrepareFullHdDemoHost(host);
    for (const int frame : {15, 45, 80}) frames.push_back(std::move(minihost::RenderFrameAt(host, frame).comp_frame));
  }
};

const DemoFrames& Frames() {
  static const DemoFrames frames;
  return frames;
}

constexpr int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH, PNG_ALL_FILTERS};
const char* const kFilterNames[] = {"none", "sub", "up", "paeth", "all"};

void BM_EncodePng(benchmark::State& state) {
  const ravelline_render::PngCompression compression{int(state.range(0)), kFilters[state.range(1)]};
  const DemoFrames& demo = Frames();
  size_t bytes = 0;
  size_t encoded = 0;
  for (auto _ : state) {
    const minihost::WorldBuffer& frame = *demo.frames[encoded % demo.frames.size()];
    bytes += ravelline_render::EncodePng(frame.View(), compression).size();
    ++encoded;
  }
  state.counters["bytes"] = double(bytes) / double(encoded);
  state.SetLabel(std::string("level ") + std::to_string(compression.zlib_level) + ", " + kFilterNames[state.range(1)]);
}

BENCHMARK(BM_EncodePng)
    ->ArgNames({"level", "filter"})
    ->ArgsProduct({{1, 3, 6}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
