/*
 * Looks up compositions, layers and effect instances in a project, by name or by address,
 * searching the main composition before the named ones. The lookups by address compare pointers
 * and never dereference them.
 */
#include "minihost/project.h"

#include <stdexcept>

namespace minihost {
namespace {

// One template serves both FindLayer overloads: the return type follows the constness of `comp`.
// When two layers share a name, the one listed first (the top one) wins.
template <typename Comp>
auto FindLayerIn(Comp& comp, const std::string& name) -> decltype(&comp.layers.front()) {
  for (auto& layer : comp.layers) {
    if (layer.name == name) return &layer;
  }
  return nullptr;
}

} // namespace

Layer* Composition::FindLayer(const std::string& name) { return FindLayerIn(*this, name); }
const Layer* Composition::FindLayer(const std::string& name) const { return FindLayerIn(*this, name); }

Project::Project() {
  // The default layer is a text layer named "Text", and its instance starts with no parameters.
  comp.layers.emplace_back();
  comp.layers.front().effects.emplace_back();
}

Layer& Project::layer() {
  if (comp.layers.empty()) throw std::logic_error("the main composition has no layer");
  return comp.layers.front();
}
// This reuses the non-const lookup, which changes nothing, so casting away const here modifies no
// object.
const Layer& Project::layer() const { return const_cast<Project*>(this)->layer(); }

EffectInstance& Project::effect() {
  Layer& first = layer();
  if (first.effects.empty()) throw std::logic_error("the main composition's first layer has no effect");
  return first.effects.front();
}
const EffectInstance& Project::effect() const { return const_cast<Project*>(this)->effect(); }

Composition* Project::FindComposition(const std::string& name) {
  // An empty name always means the main composition, so an entry named "" in `compositions` is
  // never returned.
  if (name.empty()) return &comp;
  const auto it = compositions.find(name);
  return it != compositions.end() ? &it->second : nullptr;
}
const Composition* Project::FindComposition(const std::string& name) const {
  return const_cast<Project*>(this)->FindComposition(name);
}

std::vector<Composition*> AllCompositions(Project& project) {
  std::vector<Composition*> all{&project.comp};
  for (auto& [name, comp] : project.compositions) all.push_back(&comp);
  return all;
}

InstanceSite FindInstanceSite(Project& project, const void* effect) {
  for (Composition* comp : AllCompositions(project)) {
    for (Layer& layer : comp->layers) {
      for (EffectInstance& instance : layer.effects) {
        // The search stops at the first matching address; when nothing matches, every field of the
        // returned site stays null.
        if (&instance == effect) return InstanceSite{comp, &layer, &instance};
      }
    }
  }
  return {};
}

InstanceSite FindLayerSite(Project& project, const void* layer) {
  for (Composition* comp : AllCompositions(project)) {
    for (Layer& candidate : comp->layers) {
      if (&candidate == layer) return InstanceSite{comp, &candidate, nullptr};
    }
  }
  return {};
}

} // namespace minihost
