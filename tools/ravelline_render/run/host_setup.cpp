/*
 * Brings a host from a module file to a scene ready to render. PrepareHost loads the module,
 * places the scene in a fresh project with its fault plan, sends global set-up, then hands over to
 * SetUpSceneEffects. For each effect instance (the one of the single-layer form, or each listed
 * instance of a layered scene) that declares the parameters, applies the scene's values, notes the
 * fill colour and checks that the text layer's frame fits the host's limit. At kFull it then sends
 * one UI update per instance, and a requested button press comes last. The module must leave the
 * host's accounting balanced after each command. DetectPressedOn finds the press's instance
 * beforehand, so that each instance's fill-colour site can know whether the press will reach it.
 */
#include "tools/ravelline_render/run/host_setup.h"

#include <ostream>

#include "minihost/render/host_frame.h"
#include "minihost/render/ui_commands.h"
#include "minihost/text/font.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/run/fill_color_notes.h"
#include "tools/ravelline_render/run/layer_frame_limit.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/scene/effect_values.h"

namespace ravelline_render {
namespace {

// Copies the scene's faults into the host's plan: each missing suite is made unavailable at its
// version, and each failing call is set to fail with its code at the scene's nth count.
void ApplyFaults(const SceneFaults& faults, minihost::FaultPlan& plan) {
  for (const auto& suite : faults.missing_suites) plan.MakeSuiteUnavailable(suite.name, A_long(suite.version));
  for (const auto& call : faults.failing_calls) plan.FailCall(call.call, A_Err(call.code), int(call.nth));
}

// What the scene says about `effect`, for the tool's words on its fill colour.
FillColorSite FillColorSiteOf(minihost::Host& host, const SceneDocument& document, const SceneSetup& setup,
                              const minihost::EffectInstance& effect, const minihost::EffectInstance* detect_pressed) {
  // In the single-layer form the values come from the document's top-level "effect" member (null
  // when there is none), under the paths "effect" and "layer", and the instance counts as its
  // layer's first.
  if (!setup.layered) {
    const auto values = FindMember(DocumentRoot(document.json), "effect");
    return FillColorSite{document, values ? values->value : nullptr, "effect", "layer", host.project().layer(), effect,
                         true,     detect_pressed == &effect};
  }
  // Layered form: the entry is matched by the address of its instance. The layer's path is the
  // values path cut before its last ".effects[", so "layers[2].effects[1]" gives "layers[2]".
  // `entry.effect == 0` marks the layer's first instance.
  for (const SceneInstance& entry : setup.instances) {
    minihost::Layer& layer = host.project().FindComposition(entry.comp)->layers[entry.layer];
    if (&layer.effects[entry.effect] != &effect) continue;
    const std::string& path = entry.values.path;
    return FillColorSite{
        document,          entry.values.value,       path, path.substr(0, path.rfind(".effects[")), layer, effect,
        entry.effect == 0, detect_pressed == &effect};
  }
  // Reached only for an instance that no scene entry holds.
  throw std::logic_error("an effect instance the scene does not hold");
}

// The instance --press-button DETECT_FILL_COLOR reaches, as PressButton finds
// it; null for none (a press that finds none fails there).
const minihost::EffectInstance* DetectPressedOn(minihost::Host& host, const std::optional<std::string>& press_button) {
  if (!press_button) return nullptr;
  const std::string& given = *press_button;
  const size_t dot = given.rfind('.');
  // The button identifier is the text after the last dot, or the whole text when there is no dot;
  // any other button gives null.
  if (given.substr(dot == std::string::npos ? 0 : dot + 1) != "DETECT_FILL_COLOR") return nullptr;
  // A bare identifier reaches the host's default target.
  if (dot == std::string::npos) return minihost::DefaultTarget(host).effect;
  // For LAYER.ID this is the first instance of the named layer of the main composition. A missing
  // layer, or one without effects, gives null here, and PressButton itself throws for these cases.
  const minihost::Layer* layer = host.project().comp.FindLayer(given.substr(0, dot));
  return layer != nullptr && !layer->effects.empty() ? &layer->effects.front() : nullptr;
}

// "ID" presses the button of the project's first instance; "LAYER.ID" that of
// the named layer's first instance.
void PressButton(minihost::Host& host, const std::string& given, const SceneDocument& document,
                 const SceneSetup& setup) {
  // Every error of the press begins with the option as the user gave it.
  const std::string option = "--press-button " + ShownText(given);
  std::string identifier = given;
  minihost::HostTarget target = minihost::CurrentTarget(host);
  // The last dot splits the text, so a layer name may hold dots: "a.b.ID" is layer "a.b", button
  // "ID".
  if (const size_t dot = given.rfind('.'); dot != std::string::npos) {
    minihost::Layer& layer = NamedLayer(host, given.substr(0, dot), option);
    if (layer.effects.empty()) throw InputError(option + ": the layer has no effect");
    // The target becomes the named layer's first instance, at the composition time of the current
    // target.
    target = minihost::TargetOf(host, &layer.effects.front(), target.comp_time);
    identifier = given.substr(dot + 1);
  }
  if (target.effect == nullptr) throw InputError(option + ": no layer of the main composition has an effect");
  // The scope makes the target the host's current one while the checks and the press below run.
  const minihost::TargetScope scope(host, target);
  // A negative index means the module declares no parameter of that name.
  const int index = DeclaredParamIndex(*target.effect, identifier);
  if (index < 0) throw InputError(option + ": the module declares no parameter of that name");
  if (target.effect->params[size_t(index)].def.param_type != PF_Param_BUTTON)
    throw InputError(option + ": that parameter is not a button");
  // The pressed instance is the target itself, so its site is marked as pressed. The module's
  // answer to the user-changed-param command is then checked against what the tool expects of the
  // fill colour.
  CheckFillColorCommand(host, FillColorSiteOf(host, document, setup, *target.effect, target.effect),
                        "the press of " + identifier, minihost::SendUserChangedParam(host, index), true);
  CheckHostBalanced(host, "the press of " + identifier);
}

// The UI update renders the layer at the host's current frame for the
// fill-colour detection; a frame the host cannot allocate would only show
// there as the module's error, so it is caught first.
void CheckLayerFrameForUiUpdate(minihost::Host& host, const SceneDocument& document) {
  // The host's current frame is 0-based and the limit check takes 1-based frames, hence the +1. A
  // downsample of 1 checks at full size.
  try {
    if (auto limit = LayerFrameLimitText(document, host, host.project().comp.current_frame + 1, 1))
      throw InputError(*limit);
  } catch (const minihost::FontError& e) {
    throw InputError(SceneErrorText(document, SceneValueError("layer.font", e.what())));
  }
}

// Every instance of a layered scene as a host that opens the project leaves
// it: its parameters declared, the scene's values in, one UI update sent.
void SetUpInstances(minihost::Host& host, const SceneDocument& document, const SceneSetup& setup,
                    const minihost::EffectInstance* detect_pressed, SceneSetUpStage stage, std::ostream& notes) {
  for (const SceneInstance& entry : setup.instances) {
    minihost::Composition* comp = host.project().FindComposition(entry.comp);
    minihost::EffectInstance& effect = comp->layers[entry.layer].effects[entry.effect];
    // Each instance is made current at the composition time of its own composition's current
    // frame, so its commands see that composition.
    const minihost::TargetScope scope(
        host, minihost::TargetOf(host, &effect, minihost::CompTimeOfFrame(*comp, comp->current_frame)));
    CheckCommand("parameter set-up", host.DeclareParams(), host.ReturnMessage());
    CheckHostBalanced(host, "parameter set-up");
    // A bad value is reported with the scene file and path. IsOverridden lets the setter ask, for
    // each path, whether the document marks it overridden.
    WithSceneSource(document, [&] {
      ApplyEffectValuesFrom(entry.values, effect,
                            [&](const std::string& path) { return IsOverridden(document, path); });
    });
    // The fill colour is noted before any UI update, so the note appears even when the stage stops
    // here.
    const FillColorSite site = FillColorSiteOf(host, document, setup, effect, detect_pressed);
    NoteFillColor(site, notes);
    // The UI update renders the layer for the fill-colour detection (see CheckLayerFrameForUiUpdate).
    if (auto limit = TextLayerFrameLimitText(document, host, entry.comp, entry.layer, comp->current_frame + 1, 1))
      throw InputError(*limit);
    // At kValues the frame-limit check above still runs for every instance; only the UI update is
    // skipped.
    if (stage == SceneSetUpStage::kValues) continue;
    CheckFillColorCommand(host, site, "the parameter UI update of " + entry.values.path,
                          minihost::SendUpdateParamsUI(host), false);
    CheckHostBalanced(host, "the parameter UI update");
  }
}

} // namespace

// Only the main composition is searched, not other compositions.
minihost::Layer& NamedLayer(minihost::Host& host, const std::string& name, const std::string& option) {
  minihost::Layer* layer = host.project().comp.FindLayer(name);
  if (layer == nullptr) throw InputError(option + ": the main composition has no layer named " + QuotedText(name));
  return *layer;
}

// Like the first steps of PrepareHost without a scene, so that a host rendering many scenes can
// place each one afterwards with PlaceSceneInHost.
void StartModule(minihost::Host& host, const std::string& module_path) {
  LoadEffectModule(host, module_path);
  CheckCommand("global set-up", host.GlobalSetup(), host.ReturnMessage());
}

// The project is replaced whole, so nothing from an earlier scene remains. The plan is cleared
// before the new faults go in, so an earlier scene's faults do not carry over.
void PlaceSceneInHost(minihost::Host& host, const SceneSetup& setup) {
  host.project() = minihost::Project();
  PlaceScene(setup, host.project());
  host.faults().Clear();
  ApplyFaults(setup.faults, host.faults());
}

void SetUpSceneEffects(minihost::Host& host, const SceneDocument& document, const SceneSetup& setup,
                       const std::optional<std::string>& press_button, SceneSetUpStage stage, std::ostream& notes) {
  // Found before set-up, because each instance's fill-colour note needs to know whether the press
  // will reach it.
  const minihost::EffectInstance* detect_pressed = DetectPressedOn(host, press_button);
  if (setup.layered) {
    SetUpInstances(host, document, setup, detect_pressed, stage, notes);
  } else {
    // Single-layer form: the same steps as SetUpInstances for the project's one effect.
    CheckCommand("parameter set-up", host.DeclareParams(), host.ReturnMessage());
    CheckHostBalanced(host, "parameter set-up");
    WithSceneSource(document, [&] {
      ApplyEffectValues(document.json, host.project().effect(),
                        [&](const std::string& path) { return IsOverridden(document, path); });
    });
    const FillColorSite site = FillColorSiteOf(host, document, setup, host.project().effect(), detect_pressed);
    NoteFillColor(site, notes);
    CheckLayerFrameForUiUpdate(host, document);
    if (stage == SceneSetUpStage::kValues) return;
    CheckFillColorCommand(host, site, "the parameter UI update", minihost::SendUpdateParamsUI(host), false);
    CheckHostBalanced(host, "the parameter UI update");
  }
  // The press comes only at kFull, after every instance has had its UI update.
  if (press_button && stage == SceneSetUpStage::kFull) PressButton(host, *press_button, document, setup);
}

// The fault plan goes in before global set-up, so that a scene's faults
// reach the module's first command too.
void PrepareHost(minihost::Host& host, const std::string& module_path, const SceneDocument& document,
                 const SceneSetup& setup, const std::optional<std::string>& press_button, std::ostream& notes) {
  LoadEffectModule(host, module_path);
  PlaceSceneInHost(host, setup);
  CheckCommand("global set-up", host.GlobalSetup(), host.ReturnMessage());
  SetUpSceneEffects(host, document, setup, press_button, SceneSetUpStage::kFull, notes);
}

} // namespace ravelline_render
