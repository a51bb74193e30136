// The composition, the layer and the host's fault plan of a scene, read into
// the stand-in host's project records, and the same records written back as
// scene JSON. The effect's parameters are in effect_values.h: their types and
// ranges come from the module.
#pragma once

#include <string>
#include <vector>

#include "minihost/project.h"
#include "tools/ravelline_render/scene_json.h"

namespace ravelline_render {

// Bounds every scene obeys.
constexpr long kMaxSide = 16384;        // composition and solid sides, pixels
constexpr size_t kMaxTextBytes = 10000; // a text layer's text
constexpr size_t kMaxTextLines = 1000;  // and its lines
constexpr size_t kMaxFaults = 64;       // entries of each fault list

// The host's fault plan (minihost/fault_plan.h), for showing how the module
// reports host failures: suites the host refuses, calls that fail.
struct SceneFaults {
  struct Suite {
    std::string name;
    long version = 0;
  };
  struct Call {
    std::string call;
    long code = 0;
    long nth = 1; // the failing use, 1-based; 0: every use
  };
  std::vector<Suite> missing_suites;
  std::vector<Call> failing_calls;
};

struct SceneSetup {
  minihost::Composition comp;
  minihost::Layer layer;
  SceneFaults faults;
};

// Reads "composition", "layer" and "host" of a scene document, and checks
// that the document's top holds nothing else than those and "effect". Missing
// values take the host's defaults; a layer without a position stands at the
// composition's centre. Checks that a text layer's font can be found. Throws
// SceneValueError.
SceneSetup ReadSceneSetup(const Json& document);

// Makes `project` the scene's: its composition holding its one layer, which
// carries the effect instances of the project's first layer (parameters
// already declared stay), or one still to be declared.
void PlaceScene(const SceneSetup& setup, minihost::Project& project);

// The composition and the layer as scene JSON: every key written, but the
// composition's time_base only when it is not the default of its frame rate.
nlohmann::ordered_json CompositionJson(const minihost::Composition& comp);
nlohmann::ordered_json LayerJson(const minihost::Layer& layer);

// A number as scene files write it: whole values as integers.
nlohmann::ordered_json NumberJson(double value);
// "#rrggbb", or "#rrggbbaa" when alpha is not 255.
std::string ColorText(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255);

} // namespace ravelline_render
