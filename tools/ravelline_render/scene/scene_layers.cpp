#include "tools/ravelline_render/scene/scene_layers.h"

#include <cstdlib>
#include <functional>
#include <set>

#include "minihost/pixels/matrix.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/footage/footage.h"
#include "tools/ravelline_render/footage/footage_source_error.h"

namespace ravelline_render {
namespace {

void OpenLayerFootage(const JsonNode& layer_node, const std::filesystem::path& scene_dir, double frame_rate,
                      minihost::Layer& layer) {
  const JsonNode source = *FindMember(layer_node, "source");
  std::filesystem::path path(layer.source);
  if (path.is_relative() && !scene_dir.empty()) path = scene_dir / path;
  // Kept absolute: a project saved elsewhere still finds it.
  std::error_code ec;
  if (const std::filesystem::path absolute = std::filesystem::absolute(path, ec); !ec) path = absolute;
  layer.source = path.string();
  FootageOptions options;
  options.frame_rate = frame_rate;
  if (const char* search = std::getenv("PATH")) options.search_path = search;
  try {
    layer.footage = OpenFootage(
        path.string(), layer.type == minihost::LayerType::kImage ? FootageKind::kImage : FootageKind::kVideo, options);
  } catch (const FootageSourceError& e) {
    throw SceneValueError(source.path, e.what());
  }
}

// A parented layer without a position of its own stands where it would stand
// unparented, at the composition's centre: that point in composition pixels
// at the layer's in point, given in its parent's space, as a host keeps a
// layer where it is when it is parented. Parents are placed first; the
// chains have no cycle (checked before).
void PlaceParentedLayers(const std::vector<JsonNode>& nodes, minihost::Composition& comp) {
  std::vector<bool> placed(comp.layers.size(), false);
  const std::function<void(size_t)> place = [&](size_t i) {
    if (placed[i]) return;
    placed[i] = true;
    minihost::Layer& layer = comp.layers[i];
    if (layer.parent.empty()) return;
    const minihost::Layer* parent = comp.FindLayer(layer.parent);
    place(size_t(parent - comp.layers.data()));
    if (FindMember(nodes[i], "position")) return;
    const PF_FloatMatrix parent_to_comp =
        minihost::PlaneMatrix(minihost::LayerToCompMatrixAt(comp, *parent, layer.in_point));
    PF_FloatMatrix comp_to_parent;
    minihost::Point2 centre;
    if (!minihost::InvertMatrix(parent_to_comp, &comp_to_parent) ||
        !minihost::MapPoint(comp_to_parent, comp.width / 2.0, comp.height / 2.0, &centre))
      return; // a parent scaled to nothing: the centre has no place in its space
    layer.position = minihost::Vec3{centre.x, centre.y, 0.0};
  };
  for (size_t i = 0; i < comp.layers.size(); ++i) place(i);
}

// The layers of `comp_node` into `comp`, with their instances' values.
void ReadLayers(const JsonNode& layers_node, const std::string& comp_name, const std::filesystem::path& scene_dir,
                minihost::Composition& comp, SceneSetup& setup) {
  ExpectArray(layers_node, 0, kMaxLayers);
  std::vector<JsonNode> nodes;
  for (size_t i = 0; i < layers_node->size(); ++i) {
    const JsonNode node = ElementAt(layers_node, i);
    minihost::Layer layer = ReadLayer(node, comp, true);
    const auto name = FindMember(node, "name");
    if (!name) ThrowValueError(node, "a layer needs a \"name\", unique in its composition");
    layer.name = ReadString(*name, kMaxNameBytes);
    if (layer.name.empty()) ThrowValueError(*name, "a layer's name cannot be empty");
    for (size_t j = 0; j < comp.layers.size(); ++j) {
      if (comp.layers[j].name == layer.name)
        ThrowValueError(*name, "the name " + QuotedText(layer.name) + " is taken by " + ElementAt(layers_node, j).path);
    }
    if (layer.type == minihost::LayerType::kImage || layer.type == minihost::LayerType::kVideo)
      OpenLayerFootage(node, scene_dir, minihost::CompFrameRate(comp), layer);
    // As a host places footage: a layer with pixels of its own turns about its centre unless told otherwise.
    if (!FindMember(node, "anchor_point")) {
      if (layer.type == minihost::LayerType::kSolid) {
        layer.anchor_point = minihost::Vec3{layer.solid_width / 2.0, layer.solid_height / 2.0, 0};
      } else if (layer.footage) {
        layer.anchor_point = minihost::Vec3{layer.footage->width() / 2.0, layer.footage->height() / 2.0, 0};
      }
    }
    if (const auto effects = FindMember(node, "effects")) {
      ExpectArray(*effects, 0, kMaxEffects);
      for (size_t k = 0; k < (*effects)->size(); ++k) {
        const JsonNode values = ElementAt(*effects, k);
        if (!values->is_object())
          ThrowValueError(values, "expected an object of effect values, got " + DescribeValue(*values));
        setup.instances.push_back(SceneInstance{comp_name, comp.layers.size(), k, values});
      }
      layer.effects.resize((*effects)->size());
    }
    comp.layers.push_back(std::move(layer));
    nodes.push_back(node);
  }
  // Parents: in the same composition, and never a cycle.
  for (size_t i = 0; i < comp.layers.size(); ++i) {
    const minihost::Layer& layer = comp.layers[i];
    if (layer.parent.empty()) continue;
    const JsonNode parent = *FindMember(nodes[i], "parent");
    if (comp.FindLayer(layer.parent) == nullptr)
      ThrowValueError(parent, "no layer of this composition is named " + QuotedText(layer.parent));
    std::string chain = QuotedText(layer.name);
    const minihost::Layer* step = &layer;
    for (size_t depth = 0; !step->parent.empty(); ++depth) {
      step = comp.FindLayer(step->parent);
      if (step == nullptr) break; // that layer's own turn reports its missing parent
      chain += " -> " + QuotedText(step->name);
      if (step == &layer || depth > comp.layers.size()) ThrowValueError(parent, "the parents make a cycle: " + chain);
    }
  }
  PlaceParentedLayers(nodes, comp);
}

// Throws at the first precomposition layer that names no composition, or
// that leads back to a composition that contains it.
void CheckPrecompositions(const SceneSetup& setup, const std::map<std::string, JsonNode>& comp_nodes,
                          const JsonNode& main_layers) {
  const auto layers_node = [&](const std::string& name) {
    return name.empty() ? main_layers : *FindMember(comp_nodes.at(name), "layers");
  };
  const auto comp_of = [&](const std::string& name) -> const minihost::Composition& {
    return name.empty() ? setup.comp : setup.compositions.at(name);
  };
  // A composition walked once has nothing wrong beneath it: it is not walked
  // again (one whose walk is under way is on the path, and caught there).
  std::set<std::string> walked;
  std::function<void(const std::string&, std::vector<std::string>&)> visit = [&](const std::string& name,
                                                                                 std::vector<std::string>& path) {
    if (!walked.insert(name).second) return;
    const minihost::Composition& comp = comp_of(name);
    for (size_t i = 0; i < comp.layers.size(); ++i) {
      const minihost::Layer& layer = comp.layers[i];
      if (layer.type != minihost::LayerType::kPrecomp) continue;
      const JsonNode at = *FindMember(ElementAt(layers_node(name), i), "composition");
      if (setup.compositions.count(layer.composition) == 0)
        ThrowValueError(at, "no composition is named " + QuotedText(layer.composition));
      if (std::find(path.begin(), path.end(), layer.composition) != path.end()) {
        std::string chain;
        for (const std::string& step : path)
          chain += (step.empty() ? "the main composition" : QuotedText(step)) + " -> ";
        ThrowValueError(at, "the compositions contain themselves: " + chain + QuotedText(layer.composition));
      }
      path.push_back(layer.composition);
      visit(layer.composition, path);
      path.pop_back();
    }
  };
  std::vector<std::string> path{""};
  visit("", path);
  for (const auto& [name, node] : comp_nodes) {
    std::vector<std::string> from{name};
    visit(name, from);
  }
}

} // namespace

void ReadLayeredScene(const JsonNode& root, const std::filesystem::path& scene_dir, SceneSetup& setup) {
  setup.layered = true;
  std::map<std::string, JsonNode> comp_nodes;
  if (const auto comps = FindMember(root, "compositions")) {
    if (!(*comps)->is_object())
      ThrowValueError(*comps, "expected an object of compositions by name, got " + DescribeValue(**comps));
    if ((*comps)->size() > kMaxCompositions)
      ThrowValueError(*comps, "more than " + std::to_string(kMaxCompositions) + " compositions");
    for (const auto& item : (*comps)->items()) {
      const JsonNode node = *FindMember(*comps, item.key());
      if (item.key().empty() || item.key().size() > kMaxNameBytes)
        ThrowValueError(node, "a composition's name must be 1 to " + std::to_string(kMaxNameBytes) + " bytes long");
      minihost::Composition comp = ReadComposition(node, true);
      const auto layers = FindMember(node, "layers");
      if (!layers) ThrowValueError(node, "a composition needs its \"layers\"");
      ReadLayers(*layers, item.key(), scene_dir, comp, setup);
      setup.compositions.emplace(item.key(), std::move(comp));
      comp_nodes.emplace(item.key(), node);
    }
  }
  const JsonNode main_layers = *FindMember(root, "layers");
  ExpectArray(main_layers, 1, kMaxLayers); // the main composition shows at least one layer
  ReadLayers(main_layers, "", scene_dir, setup.comp, setup);
  CheckPrecompositions(setup, comp_nodes, main_layers);
  // A precomposition turns about the centre of its composition unless told otherwise.
  const auto centre_precomps = [&](minihost::Composition& comp, const JsonNode& layers) {
    for (size_t i = 0; i < comp.layers.size(); ++i) {
      minihost::Layer& layer = comp.layers[i];
      if (layer.type != minihost::LayerType::kPrecomp || FindMember(ElementAt(layers, i), "anchor_point")) continue;
      const minihost::Composition& inner = setup.compositions.at(layer.composition);
      layer.anchor_point = minihost::Vec3{inner.width / 2.0, inner.height / 2.0, 0};
    }
  };
  centre_precomps(setup.comp, main_layers);
  for (auto& [name, comp] : setup.compositions) centre_precomps(comp, *FindMember(comp_nodes.at(name), "layers"));
}

} // namespace ravelline_render
