/*
 * Turns a project back into scene JSON and lays that JSON out as text. ProjectSceneJson writes the
 * single-layer form ("composition", "layer", "effect") when IsSingleLayerScene holds, and
 * otherwise the layered form, with the main composition's layers and any further compositions.
 * SceneText lays the result out through AppendScene and Compact. WriteSceneFile writes the text
 * atomically and turns a failure into RenderError.
 */
#include "tools/ravelline_render/scene/scene_save.h"

#include <fstream>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/atomic_file.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {
namespace {

using Ordered = nlohmann::ordered_json;

// The widest a compact value may be, counting its line's indent but not any key written before it
// on that line.
constexpr size_t kInlineWidth = 96;

// One line, with a space after each comma and colon: [0, -62].
std::string Compact(const Ordered& value) {
  if (value.is_array()) {
    std::string text = "[";
    for (size_t i = 0; i < value.size(); ++i) text.append(i == 0 ? "" : ", ").append(Compact(value[i]));
    return text.append("]");
  }
  if (value.is_object()) {
    std::string text = "{";
    // text.size() == 1 means only the brace is written so far, so the first member gets no comma;
    // keys go through Ordered so they come out quoted and escaped.
    for (const auto& [key, member] : value.items())
      text.append(text.size() == 1 ? "" : ", ").append(Compact(Ordered(key))).append(": ").append(Compact(member));
    return text.append("}");
  }
  // For scalars, the replace handler writes invalid UTF-8 as U+FFFD instead of throwing.
  return value.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

// Objects one key a line; an array, or an object of one key, on one line
// when it fits, as points, colours and keyframes do. Scene JSON nests a few levels only.
void AppendScene(const Ordered& value, int indent, std::string& out) {
  const std::string pad(size_t(indent) + 2, ' ');
  const std::string compact = Compact(value);
  // A keyframed value ({"keyframes": [...]}) stays on one line when it fits.
  const bool inline_object = value.is_object() && value.size() == 1 && compact.size() + size_t(indent) <= kInlineWidth;
  if (value.is_object() && !value.empty() && !inline_object) {
    out += "{\n";
    size_t i = 0;
    for (const auto& [key, member] : value.items()) {
      out.append(pad).append(Compact(Ordered(key))).append(": ");
      AppendScene(member, indent + 2, out);
      out += ++i < value.size() ? ",\n" : "\n";
    }
    out.append(size_t(indent), ' ').append("}");
    return;
  }
  // What reaches here is scalars, empty objects, empty arrays and arrays that fit; only a long
  // non-empty array is broken one element a line.
  if (!value.is_array() || value.empty() || compact.size() + size_t(indent) <= kInlineWidth) {
    out += compact;
    return;
  }
  out += "[\n";
  for (size_t i = 0; i < value.size(); ++i) {
    out += pad;
    AppendScene(value[i], indent + 2, out);
    out += i + 1 < value.size() ? ",\n" : "\n";
  }
  out.append(size_t(indent), ' ').append("]");
}

} // namespace

std::string SceneText(const nlohmann::ordered_json& scene) {
  std::string text;
  AppendScene(scene, 0, text);
  text += "\n";
  return text;
}

namespace {

// Whether the project is a single-layer scene: one text or solid layer with
// one instance, lasting the whole composition, and no further compositions.
bool IsSingleLayerScene(const minihost::Project& project) {
  // Any other project, even one layer with two effects, takes the layered form, which can list
  // several effects per layer.
  const auto& layers = project.comp.layers;
  return project.compositions.empty() && layers.size() == 1 && !layers.front().trimmed &&
         layers.front().effects.size() == 1;
}

nlohmann::ordered_json LayersJson(const minihost::Composition& comp) {
  nlohmann::ordered_json layers = nlohmann::ordered_json::array();
  for (const minihost::Layer& layer : comp.layers) {
    nlohmann::ordered_json j = LayerJson(layer);
    // A layer without effects gets no "effects" key at all, rather than an empty list.
    if (!layer.effects.empty()) {
      nlohmann::ordered_json effects = nlohmann::ordered_json::array();
      for (const minihost::EffectInstance& effect : layer.effects) effects.push_back(EffectValuesJson(effect));
      j["effects"] = std::move(effects);
    }
    layers.push_back(std::move(j));
  }
  return layers;
}

} // namespace

nlohmann::ordered_json ProjectSceneJson(const minihost::Project& project) {
  if (IsSingleLayerScene(project)) {
    return nlohmann::ordered_json{{"composition", CompositionJson(project.comp)},
                                  {"layer", LayerJson(project.layer())},
                                  {"effect", EffectValuesJson(project.effect())}};
  }
  nlohmann::ordered_json scene{{"composition", CompositionJson(project.comp)}, {"layers", LayersJson(project.comp)}};
  if (!project.compositions.empty()) {
    nlohmann::ordered_json comps = nlohmann::ordered_json::object();
    for (const auto& [name, comp] : project.compositions) {
      nlohmann::ordered_json j = CompositionJson(comp);
      // A further composition carries its layers inside its own object, keyed by its name; the
      // main composition's layers sit beside it at the top.
      j["layers"] = LayersJson(comp);
      comps[name] = std::move(j);
    }
    scene["compositions"] = std::move(comps);
  }
  return scene;
}

void WriteSceneFile(const nlohmann::ordered_json& scene, const std::filesystem::path& path) {
  // WriteFileAtomically yields a message only on failure.
  if (const auto failure = WriteFileAtomically(path, SceneText(scene)))
    throw RenderError(minihost::ShownName(path.string()) + ": cannot write the project file: " + *failure);
}

} // namespace ravelline_render
