/*
 * Reads the scene's "effect" object into an effect instance's parameters and writes those
 * parameters back out as JSON. ApplyEffectValuesFrom maps each key to a disk id, finds the
 * declared parameter with DeclaredParamIndex, and reads a value that may be animated through
 * ReadAnimated, with ReadParamValue choosing by parameter type. EffectValuesJson goes the other
 * way, turning each parameter that holds a value into JSON through ParamValueJson. A value is a
 * vector of doubles: one number, or four for a colour in alpha, red, green, blue order.
 */
#include "tools/ravelline_render/scene/effect_values.h"

#include <cmath>

#include "tools/ravelline_render/base/nearest_words.h"
#include "tools/ravelline_render/scene/param_names.h"
#include "tools/ravelline_render/scene/popup_choices.h"
#include "tools/ravelline_render/scene/scene_keyframes.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {
namespace {

using Ordered = nlohmann::ordered_json;
using Value = std::vector<double>;

// A popup's value: its number, or a choice by name (popup_choices.h).
double ReadPopupValue(const minihost::EffectParam& param, const JsonNode& node) {
  // Choices run from 1; the upper bound is raised to at least 1 so a popup that declares no
  // choices still has a valid range.
  if (node->is_number()) return double(ReadInteger(node, 1, std::max<long>(1, param.def.u.pd.num_choices)));
  std::string hint;
  if (node->is_string()) {
    const std::string& text = node->get_ref<const std::string&>();
    if (const auto value = ChoiceValueNamed(param, text)) return double(*value);
    hint = NearestChoiceText(param, text);
  }
  // A string that names no choice gets the nearest choice's name as a hint.
  ThrowValueError(
      node, "expected " + ChoicesText(param) + ", got " + DescribeValue(*node) + (hint.empty() ? "" : "; " + hint));
}

Value ReadParamValue(const minihost::EffectParam& param, const JsonNode& node, bool typed_on_command_line) {
  const PF_ParamDefUnion& u = param.def.u;
  switch (param.def.param_type) {
  case PF_Param_FLOAT_SLIDER: {
    // A slider shown as a percentage passes "percent" as its range's unit.
    const bool percent = (u.fs_d.display_flags & PF_ValueDisplayFlag_PERCENT) != 0;
    return {
        ReadNumber(node, NumberRange{double(u.fs_d.valid_min), double(u.fs_d.valid_max), percent ? "percent" : ""})};
  }
  case PF_Param_POPUP:
    return {ReadPopupValue(param, node)};
  case PF_Param_CHECKBOX:
    // A value typed on the command line goes through ReadTypedSwitch, while a scene file value
    // must be a JSON boolean.
    return {(typed_on_command_line ? ReadTypedSwitch(node) : ReadBool(node)) ? 1.0 : 0.0};
  case PF_Param_COLOR: {
    const auto rgba = ReadColor(node);
    // ReadColor's r,g,b,a is stored as a,r,g,b: {255,0,0,128} becomes {128,255,0,0}.
    return {double(rgba[3]), double(rgba[0]), double(rgba[1]), double(rgba[2])};
  }
  case PF_Param_ANGLE:
    return {ReadNumber(node, NumberRange{-kMaxAngleDegrees, kMaxAngleDegrees, "degrees"})};
  case PF_Param_BUTTON:
    ThrowValueError(node, "is a button and holds no value (press it with --press-button)");
  case PF_Param_GROUP_START:
  case PF_Param_GROUP_END:
    ThrowValueError(node, "marks a parameter group and holds no value");
  default:
    ThrowValueError(node, "has a type the tool cannot set (" + std::to_string(param.def.param_type) + ")");
  }
}

// Exactly the five types that ReadParamValue reads.
bool HoldsValue(const minihost::EffectParam& param) {
  switch (param.def.param_type) {
  case PF_Param_FLOAT_SLIDER:
  case PF_Param_POPUP:
  case PF_Param_CHECKBOX:
  case PF_Param_COLOR:
  case PF_Param_ANGLE:
    return true;
  default:
    return false;
  }
}

// The reverse of ReadParamValue; an empty value becomes null.
Ordered ParamValueJson(const minihost::EffectParam& param, const Value& value) {
  if (value.empty()) return nullptr;
  switch (param.def.param_type) {
  case PF_Param_CHECKBOX:
    return value[0] != 0.0;
  case PF_Param_COLOR:
    // A colour with fewer than four components becomes null.
    if (value.size() < 4) return nullptr;
    return ColorText(ColorByte(value[1]), ColorByte(value[2]), ColorByte(value[3]), ColorByte(value[0]));
  case PF_Param_POPUP: {
    // Only whole numbers from 1 to 1e6 are looked up by name, which keeps the int conversion in
    // range: 2.0 with a named second choice gives that name, and 2.5 stays a number.
    const bool whole = value[0] >= 1.0 && value[0] <= 1e6 && value[0] == std::floor(value[0]);
    const std::string_view name = whole ? ChoiceNameOf(param, int(value[0])) : std::string_view();
    return name.empty() ? NumberJson(value[0]) : Ordered(std::string(name));
  }
  default:
    return NumberJson(value[0]);
  }
}

} // namespace

int DeclaredParamIndex(const minihost::EffectInstance& effect, std::string_view identifier) {
  const auto disk_id = ParamDiskId(identifier);
  if (!disk_id) return -1;
  // Starts at index 1; EffectValuesJson also skips index 0.
  for (size_t i = 1; i < effect.params.size(); ++i) {
    if (effect.params[i].def.uu.id == *disk_id) return int(i);
  }
  return -1;
}

void ApplyEffectValues(const Json& document, minihost::EffectInstance& effect,
                       const TypedOnCommandLine& typed_on_command_line) {
  // With no "effect" member, every parameter keeps its current value.
  const auto values = FindMember(DocumentRoot(document), "effect");
  if (values) ApplyEffectValuesFrom(*values, effect, typed_on_command_line);
}

void ApplyEffectValuesFrom(const JsonNode& values, minihost::EffectInstance& effect,
                           const TypedOnCommandLine& typed_on_command_line) {
  if (!values->is_object()) ThrowValueError(values, "expected an object, got " + DescribeValue(*values));
  for (const auto& item : values->items()) {
    // The member is fetched again as a node so errors can name its path.
    const JsonNode node = *FindMember(values, item.key());
    const auto disk_id = ParamDiskId(item.key());
    if (!disk_id) {
      const std::string hint = DidYouMean(NearestWords(item.key(), ParamIdentifiers(), 1), ShownText);
      ThrowValueError(node, "unknown effect parameter" + (hint.empty() ? "" : "; " + hint) +
                                " (ravelline-render --describe lists them)");
    }
    const int index = DeclaredParamIndex(effect, item.key());
    // The identifier is known, but this module declared no parameter with its disk id.
    if (index < 0) ThrowValueError(node, "the module declares no parameter with disk id " + std::to_string(*disk_id));
    minihost::EffectParam& param = effect.params[size_t(index)];
    // Parameters flagged CANNOT_TIME_VARY pass false to ReadAnimated.
    const bool may_vary = (param.def.flags & PF_ParamFlag_CANNOT_TIME_VARY) == 0;
    minihost::Animated<Value> value = ReadAnimated<Value>(
        node,
        [&](const JsonNode& n) {
          // `typed_on_command_line` may be empty and is tested before it is called.
          return ReadParamValue(param, n, typed_on_command_line && typed_on_command_line(n.path));
        },
        may_vary);
    // The existing `hold` is carried over, so setting a value does not reset it.
    value.hold = param.value.hold;
    param.value = std::move(value);
  }
}

nlohmann::ordered_json EffectValuesJson(const minihost::EffectInstance& effect) {
  Ordered values = Ordered::object();
  for (size_t i = 1; i < effect.params.size(); ++i) {
    const minihost::EffectParam& param = effect.params[i];
    const std::string_view identifier = ParamIdentifier(param.def.uu.id);
    // Parameters with no known identifier, and those holding no value, are left out, matching what
    // ApplyEffectValuesFrom accepts.
    if (identifier.empty() || !HoldsValue(param)) continue;
    values[std::string(identifier)] =
        AnimatedJson(param.value, [&](const Value& value) { return ParamValueJson(param, value); });
  }
  return values;
}

} // namespace ravelline_render
