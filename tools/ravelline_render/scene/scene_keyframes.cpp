/*
 * Reads and writes the optional third element of a keyframe, its interpolation.
 * ReadKeyInterpolation turns a word or an in/out object into a minihost::KeyInterpolation, and
 * KeyInterpolationJson turns one back into the shortest form that says the same.
 */
#include "tools/ravelline_render/scene/scene_keyframes.h"

#include <string>

namespace ravelline_render {
namespace {

using Ordered = nlohmann::ordered_json;

constexpr NumberRange kSpeed{-1e9, 1e9, "units per second"};
constexpr NumberRange kInfluence{0.1, 100.0, "percent"};

constexpr std::string_view kInterpolationForms =
    R"(expected "linear", "hold", "ease" or {"in": [speed, influence], "out": [speed, influence]})";

minihost::TemporalEase ReadEaseSide(const JsonNode& node) {
  if (!node->is_array() || node->size() != 2)
    ThrowValueError(node, "expected [speed, influence], got " + DescribeValue(*node));
  return minihost::TemporalEase{ReadNumber(ElementAt(node, 0), kSpeed), ReadNumber(ElementAt(node, 1), kInfluence)};
}

Ordered EaseSideJson(const minihost::TemporalEase& side) {
  return Ordered::array({NumberJson(side.speed), NumberJson(side.influence)});
}

} // namespace

minihost::KeyInterpolation ReadKeyInterpolation(const JsonNode& node) {
  minihost::KeyInterpolation key;
  if (node->is_string()) {
    const std::string& word = node->get_ref<const std::string&>();
    if (word == "linear") return key;
    if (word == "hold") {
      key.hold = true;
      return key;
    }
    if (word == "ease") {
      key.in = key.out = minihost::kEaseAtRest;
      return key;
    }
  }
  // A string other than the three words reaches this check and gets the full list of forms.
  if (!node->is_object()) ThrowValueError(node, std::string(kInterpolationForms) + ", got " + DescribeValue(*node));
  ExpectObject(node, {"in", "out"});
  if (const auto in = FindMember(node, "in")) key.in = ReadEaseSide(*in);
  if (const auto out = FindMember(node, "out")) key.out = ReadEaseSide(*out);
  return key;
}

nlohmann::ordered_json KeyInterpolationJson(const minihost::KeyInterpolation& key) {
  // Hold is tested before the eases, so a held key writes "hold" whatever its sides hold. A linear
  // key gives null, which AnimatedJson leaves out.
  if (key.hold) return "hold";
  if (key.IsLinear()) return nullptr;
  if (key.in == minihost::kEaseAtRest && key.out == minihost::kEaseAtRest) return "ease";
  Ordered sides = Ordered::object();
  // An absent side is left out, and ReadKeyInterpolation reads it back as linear.
  if (key.in) sides["in"] = EaseSideJson(*key.in);
  if (key.out) sides["out"] = EaseSideJson(*key.out);
  return sides;
}

} // namespace ravelline_render
