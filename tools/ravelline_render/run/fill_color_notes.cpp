/*
 * Predicts which colour the effect will draw a layer's text in, from FILL_COLOR, the IS_INIT latch
 * and any later detection, and turns a detection refused on a keyframed FILL_COLOR into an input
 * error. NoteFillColor looks at a site before its first UI update and only writes lines to
 * `notes`. CheckFillColorCommand runs after the host has sent that update or a DETECT_FILL_COLOR
 * press, and throws on any failure. The helpers find parameters by their declared identifier and
 * read the scene's own values from the document's JSON.
 */
#include "tools/ravelline_render/run/fill_color_notes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/scene_json.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {
namespace {

// A negative index means the module does not declare the identifier, so callers get null and must
// check for it.
const minihost::EffectParam* Param(const minihost::EffectInstance& effect, const char* identifier) {
  const int index = DeclaredParamIndex(effect, identifier);
  return index < 0 ? nullptr : &effect.params[size_t(index)];
}

// Whether a checkbox is on at some time: its constant, or any of its keys.
bool EverOn(const minihost::EffectParam* param) {
  if (param == nullptr) return false;
  // Only the first channel counts. An empty constant is off, and so is a keyframe with no values.
  if (!param->value.IsAnimated()) return !param->value.constant.empty() && param->value.constant[0] != 0.0;
  return std::any_of(param->value.keyframes.begin(), param->value.keyframes.end(),
                     [](const auto& key) { return !key.second.empty() && key.second[0] != 0.0; });
}

// A constant colour parameter as "#rrggbb" (its alpha left out); empty when keyframed.
std::string ColorOf(const minihost::EffectParam& param) {
  const std::vector<double>& argb = param.value.constant;
  // The constant is read as alpha, red, green, blue. A keyframed or short value gives the empty
  // string, which never equals a layer colour.
  if (param.value.IsAnimated() || argb.size() < 4) return {};
  return ColorText(ColorByte(argb[1]), ColorByte(argb[2]), ColorByte(argb[3]));
}

std::string ColorOf(const minihost::Layer& layer) {
  return ColorText(layer.fill_color[0], layer.fill_color[1], layer.fill_color[2]);
}

// True only when the scene's own effect values name the identifier. A value the effect holds by
// default, or that comes from anywhere else, is not "given".
bool Given(const FillColorSite& site, const char* identifier) {
  return site.values != nullptr && site.values->is_object() && site.values->contains(identifier);
}

std::string ValuePath(const FillColorSite& site, const char* identifier) {
  return MemberPath(site.values_path, identifier);
}

void Say(const FillColorSite& site, const char* kind, const std::string& path, const std::string& text,
         std::ostream& notes) {
  notes << "ravelline-render: " << kind << ": " << SceneValueSource(site.document, path) << ": " << text << "\n";
}

} // namespace

void NoteFillColor(const FillColorSite& site, std::ostream& notes) {
  const minihost::EffectParam* fill = Param(site.effect, "FILL_COLOR");
  const minihost::EffectParam* is_init = Param(site.effect, "IS_INIT");
  if (fill == nullptr || is_init == nullptr) return;
  // Once IS_INIT is on, the first UI update keeps FILL_COLOR as it stands instead of detecting.
  const bool latched = EverOn(is_init); // IS_INIT cannot vary over time
  // A detection that comes later, by the button or at every frame, takes the
  // layer's colour after all.
  const bool detected_later = site.detect_pressed || EverOn(Param(site.effect, "AUTO_DETECT_FILL"));
  const bool text_layer = site.layer.type == minihost::LayerType::kText;

  // With the latch off, detection will overwrite FILL_COLOR anyway, so the only thing to say is
  // that a value the scene typed will be lost. Nothing else applies, hence the early return.
  if (!latched) {
    // A keyframed FILL_COLOR fails the detection: CheckFillColorCommand says so.
    if (Given(site, "FILL_COLOR") && !fill->value.IsAnimated())
      Say(site, "note", ValuePath(site, "FILL_COLOR"),
          "IS_INIT is off, so the effect's first UI update replaces FILL_COLOR by the colour it detects in the "
          "layer; set IS_INIT to true to keep the scene's FILL_COLOR",
          notes);
    return;
  }
  // Warnings only make sense for the instance that sees the layer's own pixels, on a text layer,
  // with no detection still to come; otherwise FILL_COLOR's current value is not what finally
  // shows.
  if (!site.first_on_layer || !text_layer || detected_later) return;

  const std::string effect_color = ColorOf(*fill);
  const std::string layer_color = ColorOf(site.layer);
  // The two warnings exclude each other through Given. For example, if FILL_COLOR is absent and
  // holds "#ffffff" while the layer is "#ff0000", the warning is placed at IS_INIT's path and
  // suggests giving "#ff0000".
  if (!Given(site, "FILL_COLOR") && effect_color != layer_color) {
    Say(site, "warning", ValuePath(site, "IS_INIT"),
        "IS_INIT is on and FILL_COLOR is not given, so the effect skips its fill-colour detection and draws the "
        "text in FILL_COLOR's " +
            effect_color + ", not in the layer's " + layer_color + "; give FILL_COLOR " + layer_color +
            " as well, or leave IS_INIT off",
        notes);
  }
  const std::string fill_color_path = MemberPath(site.layer_path, "fill_color");
  // The warning fires only when fill_color was overridden, so a layer colour set in the scene file
  // itself stays silent.
  if (Given(site, "FILL_COLOR") && IsOverridden(site.document, fill_color_path) && effect_color != layer_color) {
    Say(site, "warning", fill_color_path,
        "the effect draws the text in its FILL_COLOR" + (effect_color.empty() ? std::string() : " " + effect_color) +
            ", which IS_INIT on keeps, so the layer's fill colour does not show; set FILL_COLOR to " + layer_color +
            " instead, or IS_INIT to false to detect it from the layer",
        notes);
  }
}

void CheckFillColorCommand(minihost::Host& host, const FillColorSite& site, const std::string& command, PF_Err err,
                           bool pressed) {
  // The alert is read only on failure, and before the error is built, so its text goes into the
  // ModuleCommandError.
  if (err == PF_Err_NONE) return;
  const std::optional<minihost::HostAlert> alert = host.Alert();
  const ModuleCommandError failure(command, err, host.ReturnMessage(), alert ? alert->text : std::string());
  const int fill = DeclaredParamIndex(site.effect, "FILL_COLOR");
  // A failure is treated as the keyframe case only when AEGP_SetStreamValue's alert names
  // FILL_COLOR's own positive index and that parameter really is keyframed.
  const bool keyframed_fill_refused = alert && alert->call == "AEGP_SetStreamValue" && fill > 0 &&
                                      alert->param == fill && site.effect.params[size_t(fill)].value.IsAnimated();
  // Every other failure is rethrown unchanged as the module's command error.
  if (!keyframed_fill_refused) throw failure;
  const std::string fill_path = ValuePath(site, "FILL_COLOR");
  const std::string failed = command + " failed with error " + std::to_string(err);
  // The two messages differ only in the advice: after a press, leave the button unpressed; after
  // an update of a new instance, set IS_INIT.
  if (pressed) {
    throw InputError(failed + ": FILL_COLOR has keyframes (" + SceneValueSource(site.document, fill_path) +
                     "), and the host sets no value on a parameter with keyframes, so the detected colour cannot "
                     "replace them; give FILL_COLOR one value to detect it, or leave the button unpressed");
  }
  throw InputError(SceneValueSource(site.document, fill_path) + ": " + failed +
                   ": FILL_COLOR has keyframes, and the host sets no value on a parameter with keyframes, so a new "
                   "effect instance (IS_INIT off) cannot write the colour it detects; set IS_INIT to true to keep "
                   "the keyframes, or give FILL_COLOR one value");
}

} // namespace ravelline_render
