// The demo scene at 1920 x 1080, for the benchmarks: the built-in demo
// (1280 x 720) with its sizes, positions and font scaled by 1.5.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "minihost/host.h"
#include "tools/ravelline_render/run/render_job.h"
#include "tools/ravelline_render/scene/demo_scene.h"

namespace ravelline_bench {

constexpr double kScale = 1.5; // 1280 x 720 to 1920 x 1080

// Every number of a point, a keyframed point, or a scalar, times `k`.
inline void ScaleValue(nlohmann::json& value, double k) {
  if (value.is_number()) {
    value = value.get<double>() * k;
  } else if (value.is_array()) {
    for (auto& v : value) ScaleValue(v, k);
  } else if (value.is_object() && value.contains("keyframes")) {
    for (auto& key : value["keyframes"]) ScaleValue(key[1], k);
  }
}

// The demo at 1920 x 1080, written to a scene file in `dir`.
inline std::filesystem::path WriteFullHdDemo(const std::filesystem::path& dir) {
  nlohmann::json scene = nlohmann::json::parse(ravelline_render::DemoSceneJson());
  for (const char* key : {"width", "height"}) ScaleValue(scene["composition"][key], kScale);
  for (const char* key : {"font_size", "position", "anchor_point"}) ScaleValue(scene["layer"][key], kScale);
  const std::filesystem::path file = dir / "demo_1080p.json";
  std::ofstream(file) << scene.dump(2);
  return file;
}

// `host` set up with the 1920 x 1080 demo as the renderer sets a scene up
// (the module at RAVELLINE_MODULE_PATH), the scene file written to a
// temporary folder and removed again.
inline void PrepareFullHdDemoHost(minihost::Host& host) {
  std::string folder = (std::filesystem::temp_directory_path() / "ravelline-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  ravelline_render::RenderRequest request;
  request.scene = WriteFullHdDemo(folder);
  request.module_path = RAVELLINE_MODULE_PATH;
  std::ostringstream notes;
  ravelline_render::PrepareSceneHost(host, request, notes);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// A whole run of the demo per iteration, repeated three times (or
// TOOL_BENCH_RUNS times): the medians are the figures.
inline void WholeRunTiming(benchmark::internal::Benchmark* b) {
  int runs = 3;
  if (const char* n = std::getenv("TOOL_BENCH_RUNS")) runs = std::max(1, std::atoi(n));
  b->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(runs)->ReportAggregatesOnly(runs > 1);
}

} // namespace ravelline_bench
