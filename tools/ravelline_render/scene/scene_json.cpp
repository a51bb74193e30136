/*
 * Checks scene JSON one value at a time and turns every mismatch into a SceneValueError that names
 * the value's path. A JsonNode pairs a value with its path. DocumentRoot starts with an empty
 * path, and FindMember and ElementAt extend it through MemberPath or an index suffix. The Expect
 * and Read functions check the JSON type first and the range second, and build their messages from
 * DescribeValue and the range text. A caller walks only the nodes a scene defines and reads each
 * one with the matching reader.
 */
#include "tools/ravelline_render/scene/scene_json.h"

#include <cctype>
#include <cmath>

#include "tools/ravelline_render/base/nearest_words.h"

namespace ravelline_render {
namespace {

// Joins both bounds through NumberText and adds the unit after a space only when the range has
// one, so a range with an empty unit ends at its maximum.
std::string RangeText(const NumberRange& range) {
  std::string text = "from ";
  text.append(NumberText(range.min)).append(" to ").append(NumberText(range.max));
  if (!range.unit.empty()) text.append(" ").append(range.unit);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns nullopt rather than throwing, so ReadColor can report all the colour forms in one
// message. Alpha starts at 255, so "#ff8000" gives {255, 128, 0, 255}.
std::optional<std::array<std::uint8_t, 4>> ParseHexColor(const std::string& text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  std::array<std::uint8_t, 4> rgba{0, 0, 0, 255};
  // Pair i sits at characters 1+2i and 2+2i. For 7 characters i runs from 0 to 2; for 9 it runs
  // from 0 to 3 and also fills alpha.
  for (size_t i = 0; 1 + 2 * i < text.size(); ++i) {
    const int high = HexDigit(text[1 + 2 * i]);
    const int low = HexDigit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    rgba[i] = std::uint8_t(high * 16 + low);
  }
  return rgba;
}

constexpr std::string_view kColorForms = "a colour \"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a] (0 to 255)";

} // namespace

JsonNode DocumentRoot(const Json& document) { return JsonNode{&document, ""}; }

// A key is written plain only when it is non-empty, no longer than kQuotedTextLimit, and made of
// letters, digits and underscores; any other key goes in brackets through QuotedText. At the root
// the path is empty, so "layers" has no leading dot, while "layer" with "font" gives "layer.font".
std::string MemberPath(const std::string& path, std::string_view key) {
  bool plain = !key.empty() && key.size() <= kQuotedTextLimit;
  for (char c : key) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!plain) return path + "[" + QuotedText(key) + "]";
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// A node that is not an object gives nullopt rather than an error, so callers can probe any node
// for an optional key.
std::optional<JsonNode> FindMember(const JsonNode& object, std::string_view key) {
  if (!object->is_object()) return std::nullopt;
  const auto it = object->find(key);
  if (it == object->end()) return std::nullopt;
  return JsonNode{&*it, MemberPath(object.path, key)};
}

// There is no bounds check. Callers pass only indices below a size they have already checked,
// through ExpectArray or a loop over size().
JsonNode ElementAt(const JsonNode& array, size_t index) {
  return JsonNode{&(*array.value)[index], array.path + "[" + std::to_string(index) + "]"};
}

void ThrowValueError(const JsonNode& node, const std::string& message) { throw SceneValueError(node.path, message); }

// Every numeric kind is read as a double and printed by NumberText. An array is described by its
// element count, e.g. "an array of 3".
std::string DescribeValue(const Json& value) {
  switch (value.type()) {
  case Json::value_t::null:
    return "null";
  case Json::value_t::boolean:
    return value.get<bool>() ? "true" : "false";
  case Json::value_t::number_integer:
  case Json::value_t::number_unsigned:
  case Json::value_t::number_float:
    return NumberText(value.get<double>());
  case Json::value_t::string:
    return "the string " + QuotedText(value.get_ref<const std::string&>());
  case Json::value_t::array:
    return "an array of " + std::to_string(value.size());
  case Json::value_t::object:
    return "an object";
  default:
    return "an unsupported value";
  }
}

void ExpectObject(const JsonNode& node, std::initializer_list<std::string_view> allowed) {
  if (!node->is_object()) ThrowValueError(node, "expected an object, got " + DescribeValue(*node));
  // Keys are checked in the object's iteration order, so only the first unknown key is reported.
  // Its error path points at that key, not at the object. The allowed names are joined only after
  // a key fails.
  for (const auto& [key, value] : node->items()) {
    bool known = false;
    for (std::string_view name : allowed) known = known || name == key;
    if (known) continue;
    std::string names;
    std::vector<std::string> keys;
    for (std::string_view name : allowed) {
      names += (names.empty() ? "" : ", ") + std::string(name);
      keys.emplace_back(name);
    }
    const std::string hint = DidYouMean(NearestWords(key, keys), ShownText);
    throw SceneValueError(MemberPath(node.path, key),
                          "unknown key" + (hint.empty() ? "" : "; " + hint) + " (expected one of: " + names + ")");
  }
}

void ExpectArray(const JsonNode& node, size_t min_size, size_t max_size) {
  if (!node->is_array()) ThrowValueError(node, "expected an array, got " + DescribeValue(*node));
  // Both bounds are inclusive. Equal bounds read "an array of 2 elements"; others read as a span
  // such as "1 to 10000".
  if (node->size() < min_size || node->size() > max_size) {
    const std::string bounds =
        min_size == max_size ? std::to_string(min_size) : std::to_string(min_size) + " to " + std::to_string(max_size);
    ThrowValueError(node, "expected an array of " + bounds + " elements, got " + std::to_string(node->size()));
  }
}

double ReadNumber(const JsonNode& node, const NumberRange& range) {
  if (!node->is_number())
    ThrowValueError(node, "expected a number " + RangeText(range) + ", got " + DescribeValue(*node));
  const double value = node->get<double>();
  // NaN would pass both range comparisons, so the finiteness test must come first.
  if (!std::isfinite(value) || value < range.min || value > range.max)
    ThrowValueError(node, NumberText(value) + " is outside the valid range " + RangeText(range));
  return value;
}

long ReadInteger(const JsonNode& node, long min, long max) {
  const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
  if (!node->is_number()) ThrowValueError(node, "expected a whole number " + range + ", got " + DescribeValue(*node));
  // The value is read as a double, so 3.0 counts as the whole number 3 while 3.5 fails. The range
  // is checked in doubles before the cast, so the long returned lies between min and max.
  const double value = node->get<double>();
  if (!std::isfinite(value) || value != std::floor(value))
    ThrowValueError(node, "expected a whole number " + range + ", got " + NumberText(value));
  if (value < double(min) || value > double(max))
    ThrowValueError(node, NumberText(value) + " is outside the valid range " + range);
  return long(value);
}

bool ReadBool(const JsonNode& node) {
  if (!node->is_boolean()) ThrowValueError(node, "expected true or false, got " + DescribeValue(*node));
  return node->get<bool>();
}

bool ReadTypedSwitch(const JsonNode& node) {
  if (node->is_boolean()) return node->get<bool>();
  // A number counts only when it is exactly 0 or 1; 2 or 0.5 falls through to the error.
  if (node->is_number() && (node->get<double>() == 0.0 || node->get<double>() == 1.0))
    return node->get<double>() != 0.0;
  if (node->is_string()) {
    std::string word = node->get_ref<const std::string&>();
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (word == "true" || word == "1" || word == "on") return true;
    if (word == "false" || word == "0" || word == "off") return false;
  }
  ThrowValueError(node, "expected true or false, 1 or 0, on or off, got " + DescribeValue(*node));
}

std::string ReadString(const JsonNode& node, size_t max_bytes) {
  if (!node->is_string()) ThrowValueError(node, "expected a string, got " + DescribeValue(*node));
  const std::string& text = node->get_ref<const std::string&>();
  // The UTF-8 test runs before the length test, so a long string with bad bytes reports its
  // encoding. The limit then counts bytes, not characters.
  try {
    (void)node->dump(); // strict: throws on text that is not UTF-8
  } catch (const Json::type_error&) {
    ThrowValueError(node, "the string is not valid UTF-8");
  }
  if (text.size() > max_bytes)
    ThrowValueError(node, "the string is " + std::to_string(text.size()) + " bytes long; at most " +
                              std::to_string(max_bytes) + " are allowed");
  return text;
}

std::array<std::uint8_t, 4> ReadColor(const JsonNode& node) {
  if (node->is_string()) {
    // A string must be a hex colour; it never falls through to the array form.
    if (auto rgba = ParseHexColor(node->get_ref<const std::string&>())) return *rgba;
    ThrowValueError(node, "expected " + std::string(kColorForms) + ", got " + DescribeValue(*node));
  }
  if (!node->is_array() || node->size() < 3 || node->size() > 4)
    ThrowValueError(node, "expected " + std::string(kColorForms) + ", got " + DescribeValue(*node));
  std::array<std::uint8_t, 4> rgba{0, 0, 0, 255};
  // Each channel is read with its own element path, so an error names e.g. "color[1]". Three
  // elements leave alpha at 255.
  for (size_t i = 0; i < node->size(); ++i) rgba[i] = std::uint8_t(ReadInteger(ElementAt(node, i), 0, 255));
  return rgba;
}

std::array<double, 3> ReadPoint(const JsonNode& node, const NumberRange& range, double z_default) {
  if (!node->is_array() || node->size() < 2 || node->size() > 3)
    ThrowValueError(node, "expected a point [x, y] or [x, y, z], got " + DescribeValue(*node));
  // z starts at z_default and is overwritten only by a third element. Every coordinate is checked
  // against the same range.
  std::array<double, 3> point{0.0, 0.0, z_default};
  for (size_t i = 0; i < node->size(); ++i) point[i] = ReadNumber(ElementAt(node, i), range);
  return point;
}

// Any object with a "keyframes" key counts here; ReadAnimated's ExpectObject refuses its other
// keys later.
bool IsKeyframed(const JsonNode& node) { return node->is_object() && node->contains("keyframes"); }

} // namespace ravelline_render
