// What the tool tells its user about the effect's fill colour.
//
// The effect draws its units in FILL_COLOR. A new instance (the hidden latch
// IS_INIT off) first replaces FILL_COLOR by the colour it detects in its
// layer, at its first parameter UI update, and latches IS_INIT; the
// DETECT_FILL_COLOR button detects again, and AUTO_DETECT_FILL at every
// frame. So the layer's own fill_color shows only through a detection, and a
// scene can ask for one colour and get another. These checks say so, one
// line each, with what to change:
//
//   FILL_COLOR given, IS_INIT off    a note: the detected colour replaces it
//   IS_INIT on, no FILL_COLOR        a warning when the layer's colour differs
//                                    from FILL_COLOR's: the text turns
//                                    FILL_COLOR's colour (white by default)
//   fill_color typed with --set      a warning when FILL_COLOR governs: the
//                                    new colour does not show
//   keyframed FILL_COLOR, detection  an error (InputError): the host sets no
//                                    value on a parameter with keyframes, so
//                                    the detection fails and nothing renders
//
// Warnings leave the exit code alone: the scene is valid and renders what its
// values say, and either colour may be the one meant.
#pragma once

#include <ostream>
#include <string>

#include "minihost/host.h"
#include "minihost/project.h"
#include "tools/ravelline_render/scene/scene_document.h"

namespace ravelline_render {

// One effect instance of a scene, its values applied, before its first UI update.
struct FillColorSite {
  const SceneDocument& document;
  const Json* values = nullptr; // its effect values in the document; null when it gives none
  std::string values_path;      // their path: "effect", "layers[0].effects[1]"
  std::string layer_path;       // its layer: "layer", "layers[0]"
  const minihost::Layer& layer;
  const minihost::EffectInstance& effect;
  bool first_on_layer = true;  // the instance that sees the layer's own pixels
  bool detect_pressed = false; // --press-button DETECT_FILL_COLOR reaches it
};

// The note and the warnings above that apply to `site`, on `notes`.
void NoteFillColor(const FillColorSite& site, std::ostream& notes);

// Checks a UI update (`pressed` false) or a press of DETECT_FILL_COLOR
// (`pressed` true) of the instance at `site` that `host` has just sent. A
// failure whose host alert says FILL_COLOR has keyframes throws InputError;
// any other throws ModuleCommandError with the module's message and the
// host's alert. `command` names the command ("the parameter UI update").
void CheckFillColorCommand(minihost::Host& host, const FillColorSite& site, const std::string& command, PF_Err err,
                           bool pressed);

} // namespace ravelline_render
