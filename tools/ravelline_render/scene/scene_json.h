// Reading scene documents value by value. Every reader checks the type and the
// range of what it reads and throws SceneValueError with the path of the value
// ("layer.position.keyframes[1][0]") and what was expected, so a bad scene
// file gets one precise line. Nothing here recurses into the document beyond
// the paths a scene defines.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {

using Json = nlohmann::json;

// A value of the document and the path that leads to it.
struct JsonNode {
  const Json* value = nullptr;
  std::string path; // empty for the document itself

  const Json& operator*() const { return *value; }
  const Json* operator->() const { return value; }
};

// An inclusive range of numbers with the unit it is written in ("seconds").
struct NumberRange {
  double min = 0.0;
  double max = 0.0;
  std::string_view unit;
};

// The largest number of keyframes one property may hold.
constexpr size_t kMaxKeyframes = 10000;
// Keyframe times and time offsets (seconds).
constexpr NumberRange kTimeRange{-86400.0, 86400.0, "seconds"};

JsonNode DocumentRoot(const Json& document);
// The path of member `key` under `path`: "layer.font", or layer["odd key"]
// for a key that is not a plain identifier.
std::string MemberPath(const std::string& path, std::string_view key);
// The member `key` of an object node; nullopt when it is absent.
std::optional<JsonNode> FindMember(const JsonNode& object, std::string_view key);
// The element `index` of an array node.
JsonNode ElementAt(const JsonNode& array, size_t index);

[[noreturn]] void ThrowValueError(const JsonNode& node, const std::string& message);

// "a string", "an array", "the number 3", ... for messages.
std::string DescribeValue(const Json& value);

// Throws unless `node` is an object whose keys are all in `allowed`.
void ExpectObject(const JsonNode& node, std::initializer_list<std::string_view> allowed);
void ExpectArray(const JsonNode& node, size_t min_size, size_t max_size);

double ReadNumber(const JsonNode& node, const NumberRange& range);
long ReadInteger(const JsonNode& node, long min, long max);
bool ReadBool(const JsonNode& node);
// A switch as people type it on a command line: true/false, 1/0 or on/off
// (any case), as JSON or as text.
bool ReadTypedSwitch(const JsonNode& node);
std::string ReadString(const JsonNode& node, size_t max_bytes);
// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] (0..255): red, green, blue, alpha.
std::array<std::uint8_t, 4> ReadColor(const JsonNode& node);
// [x, y] or [x, y, z]; a missing z is 0 (or `z_default`).
std::array<double, 3> ReadPoint(const JsonNode& node, const NumberRange& range, double z_default = 0.0);

// Whether a property node holds keyframes ({"keyframes": [...]}) rather
// than a constant.
bool IsKeyframed(const JsonNode& node);

} // namespace ravelline_render
