/*
 * Groups the setup's effect instances by composition name and layer index. For each layer holding
 * two or more, it writes one warning on the last instance's path, naming the instances it hides.
 */
#include "tools/ravelline_render/run/stacked_instances.h"

#include <map>
#include <utility>
#include <vector>

#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {

void NoteReplacedInstances(const SceneDocument& document, const SceneSetup& setup, std::ostream& notes) {
  // Each layer's instances in order, the layers in the scene's order.
  std::vector<std::pair<std::string, size_t>> layers;
  // The map collects each layer's stack, while `layers` keeps first-seen order, so warnings follow
  // setup.instances rather than the map's sorted order.
  std::map<std::pair<std::string, size_t>, std::vector<const SceneInstance*>> instances;
  for (const SceneInstance& instance : setup.instances) {
    const auto layer = std::make_pair(instance.comp, instance.layer);
    auto& of_layer = instances[layer];
    if (of_layer.empty()) layers.push_back(layer);
    of_layer.push_back(&instance);
  }
  for (const auto& layer : layers) {
    const std::vector<const SceneInstance*>& stack = instances.at(layer);
    if (stack.size() < 2) continue;
    std::string replaced;
    // Every instance but the last is listed. With four on a layer, i=0 adds no separator, i=1 adds
    // ", " and i=2 adds " and ", giving "a, b and c".
    for (size_t i = 0; i + 1 < stack.size(); ++i)
      replaced += (i == 0 ? "" : i + 2 == stack.size() ? " and " : ", ") + stack[i]->values.path;
    const std::string what =
        "this effect draws the layer's text from its outlines, not from its input, so it "
        "replaces the look of " +
        replaced + "; only the last instance on a layer shows";
    notes << "ravelline-render: warning: " << SceneErrorText(document, SceneValueError(stack.back()->values.path, what))
          << "\n";
  }
}

} // namespace ravelline_render
