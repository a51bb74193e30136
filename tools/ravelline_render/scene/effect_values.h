// The effect's parameters in a scene: the "effect" object maps the tool's
// readable identifiers (param_names.h) to values, checked against what the
// module declared (type, valid range, whether the value may vary over time).
//
//   float slider  number in the declared valid range (percent sliders in percent)
//   popup         whole number 1..number of choices, or a choice by name: the
//                 tool's English name ("random", any case) or the module's
//                 own choice text ("随机") (popup_choices.h)
//   checkbox      true or false
//   colour        "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] (0..255)
//   angle         degrees
//
// Any of them may be {"keyframes": [[time, value], ...]} unless the module
// declared it PF_ParamFlag_CANNOT_TIME_VARY, each key with its interpolation
// (scene_keyframes.h): sliders and angles ease over their value, colours over
// their distance; popups and checkboxes hold from key to key whatever their
// keys say. Buttons and group markers hold no value.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "minihost/project.h"
#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {

// The angle range the host can hand a module (16.16 fixed-point degrees).
constexpr double kMaxAngleDegrees = 32767.0;

// The index of the declared parameter a readable identifier names, or -1.
int DeclaredParamIndex(const minihost::EffectInstance& effect, std::string_view identifier);

// Whether the value at a JSON path was typed on the command line (--set).
using TypedOnCommandLine = std::function<bool(const std::string& path)>;

// Writes the values of the document's "effect" object (if any) into the
// declared parameters; parameters it does not name keep their values. A
// checkbox takes true or false; one typed on the command line also 1/0 and
// on/off, in any case. Throws SceneValueError.
void ApplyEffectValues(const Json& document, minihost::EffectInstance& effect,
                       const TypedOnCommandLine& typed_on_command_line = nullptr);
// The same from an object of effect values anywhere in a document (an entry
// of a layer's "effects").
void ApplyEffectValuesFrom(const JsonNode& values, minihost::EffectInstance& effect,
                           const TypedOnCommandLine& typed_on_command_line = nullptr);

// Every declared parameter that holds a value, by identifier, in list order;
// a popup's value by the tool's name of its choice (its number when the tool
// has no name for it).
nlohmann::ordered_json EffectValuesJson(const minihost::EffectInstance& effect);

} // namespace ravelline_render
