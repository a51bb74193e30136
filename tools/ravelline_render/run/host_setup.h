// The host set up for a scene as a host that opens a saved project leaves
// it: the module loaded and globally set up, the scene placed, every effect
// instance's parameters declared, the scene's values in, one parameter UI
// update sent (where a new instance detects its fill colour and latches
// IS_INIT), and a button pressed when asked. A host that renders many scenes
// (a batch's rows) loads and sets up the module once and places each scene in
// a fresh project.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "minihost/host.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {

// Runs `step`; a bad scene value becomes an InputError naming where it came from.
template <typename Step>
auto WithSceneSource(const SceneDocument& document, Step step) {
  try {
    return step();
  } catch (const SceneValueError& e) {
    throw InputError(SceneErrorText(document, e));
  }
}

// The main composition's layer named `name`. Throws InputError naming `option`.
minihost::Layer& NamedLayer(minihost::Host& host, const std::string& name, const std::string& option);

// Loads the module (LoadEffectModule) and sends global set-up. Throws
// InputError or ModuleCommandError.
void StartModule(minihost::Host& host, const std::string& module_path);

// Makes the host's project a fresh one holding the scene, with the scene's
// fault plan in place of any earlier one.
void PlaceSceneInHost(minihost::Host& host, const SceneSetup& setup);

// How far SetUpSceneEffects goes.
enum class SceneSetUpStage {
  kValues, // parameters declared and the scene's values checked in: no frame is rendered
  kFull,   // then the UI update (which renders the layer) and the button press
};

// Every effect instance of the placed scene: its parameters declared, the
// scene's values in; `notes` gets what the tool says about fill colours.
// With kFull, one UI update per instance and the press of `press_button`
// (an identifier, or LAYER.ID) follow. Throws InputError, ModuleCommandError
// or RenderError.
void SetUpSceneEffects(minihost::Host& host, const SceneDocument& document, const SceneSetup& setup,
                       const std::optional<std::string>& press_button, SceneSetUpStage stage, std::ostream& notes);

// All of the above for one scene in a new host.
void PrepareHost(minihost::Host& host, const std::string& module_path, const SceneDocument& document,
                 const SceneSetup& setup, const std::optional<std::string>& press_button, std::ostream& notes);

} // namespace ravelline_render
