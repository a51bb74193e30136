// The composition, the layer and the host's fault plan of a scene, read into
// the stand-in host's project records, and the same records written back as
// scene JSON. The effect's parameters are in effect_values.h: their types and
// ranges come from the module.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "minihost/project.h"
#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {

// Bounds every scene obeys.
constexpr long kMaxSide = 16384;        // composition and solid sides, pixels
constexpr size_t kMaxTextBytes = 10000; // a text layer's text
constexpr size_t kMaxTextLines = 1000;  // and its lines
constexpr size_t kMaxFaults = 64;       // entries of each fault list
constexpr size_t kMaxNameBytes = 256;   // layer and composition names
constexpr size_t kMaxPathBytes = 4096;  // footage sources
constexpr size_t kMaxLayers = 256;      // layers of one composition
constexpr size_t kMaxEffects = 16;      // effect instances of one layer
constexpr size_t kMaxCompositions = 64; // compositions besides the main one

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

// An effect instance of a layered scene: where it sits and the scene's
// values for it (an object of the document, or null for none).
struct SceneInstance {
  std::string comp; // "" for the main composition
  size_t layer = 0;
  size_t effect = 0;
  JsonNode values;
};

struct SceneSetup {
  minihost::Composition comp; // the main composition; in a layered scene with its layers
  minihost::Layer layer;      // the single-layer scene's layer
  SceneFaults faults;
  // A layered scene ("layers" beside "composition"): its further
  // compositions and every effect instance, in the order of the document.
  bool layered = false;
  std::map<std::string, minihost::Composition> compositions;
  std::vector<SceneInstance> instances;
};

// Reads "composition", "layer" and "host" of a scene document, and checks
// that the document's top holds nothing else than those and "effect". Missing
// values take the host's defaults; a layer without a position stands at the
// composition's centre. Checks that a text layer's font can be found. Throws
// SceneValueError.
// Footage sources are read relative to `scene_dir`.
SceneSetup ReadSceneSetup(const Json& document, const std::filesystem::path& scene_dir = {});

// A composition's settings (and, `with_layers`, the key "layers", read by
// the caller). Throws SceneValueError.
minihost::Composition ReadComposition(const JsonNode& node, bool with_layers);
// One layer; `layered`: a layer of a "layers" list, with its name, parent,
// trimming, opacity, blend mode and any type. Throws SceneValueError.
minihost::Layer ReadLayer(const JsonNode& node, const minihost::Composition& comp, bool layered);

// Makes `project` the scene's: its composition holding its one layer, which
// carries the effect instances of the project's first layer (parameters
// already declared stay), or one still to be declared.
void PlaceScene(const SceneSetup& setup, minihost::Project& project);

// The composition and the layer as scene JSON: every key written, but the
// composition's time_base only when it is not the default of its frame rate,
// and then its frame_rate only when that is a whole number (the base alone
// says 30000/1001 exactly). A layer of a layered scene also has its name, parent, out point, opacity
// and blend mode (its effects are the caller's).
nlohmann::ordered_json CompositionJson(const minihost::Composition& comp);
nlohmann::ordered_json LayerJson(const minihost::Layer& layer);

// A number as scene files write it: whole values as integers.
nlohmann::ordered_json NumberJson(double value);
// "#rrggbb", or "#rrggbbaa" when alpha is not 255.
std::string ColorText(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255);
// A colour channel of a stream value (0 to 255) as a byte, rounded and clamped.
std::uint8_t ColorByte(double v);

} // namespace ravelline_render
