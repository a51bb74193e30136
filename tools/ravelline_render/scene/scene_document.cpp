#include "tools/ravelline_render/scene/scene_document.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/input_file.h"
#include "tools/ravelline_render/base/nearest_words.h"
#include "tools/ravelline_render/scene/duplicate_keys.h"
#include "tools/ravelline_render/scene/param_names.h"

namespace ravelline_render {
namespace {

constexpr size_t kMaxOverridePathDepth = 8;

struct TextPosition {
  size_t line = 1;
  size_t column = 1;
};

TextPosition PositionOf(std::string_view text, size_t offset) {
  TextPosition position;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}

std::string At(const std::string& source, const TextPosition& p) {
  return source + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
}

// The offset of the first bracket that opens nesting level `limit + 1`, or
// npos. Brackets inside strings do not count.
size_t TooDeepAt(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// nlohmann's message without its "[json.exception...] parse error at ..." head.
std::string ParseReason(const std::string& what) {
  std::string reason = what;
  if (const size_t head = reason.find("] "); reason.rfind("[json.exception", 0) == 0 && head != std::string::npos)
    reason.erase(0, head + 2);
  if (reason.rfind("parse error", 0) == 0) {
    if (const size_t colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
  }
  return reason;
}

// What a key given twice is told.
std::string DuplicateKeyText(const std::string& path) {
  return path + ": the key is given twice in its object; give each key once";
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> keys;
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    keys.emplace_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return keys;
    start = dot + 1;
  }
}

bool PathIsWithin(const std::string& path, const std::string& prefix) {
  return path == prefix || (path.size() > prefix.size() && path.rfind(prefix, 0) == 0 &&
                            (path[prefix.size()] == '.' || path[prefix.size()] == '['));
}

} // namespace

SceneDocument ParseSceneText(std::string_view text, std::string source, std::string name) {
  if (text.size() > kMaxSceneBytes)
    throw InputError(source + ": the scene is " + std::to_string(text.size()) + " bytes long; at most " +
                     std::to_string(kMaxSceneBytes) + " are allowed");
  if (const size_t deep = TooDeepAt(text, kMaxSceneDepth); deep != std::string_view::npos)
    throw InputError(At(source, PositionOf(text, deep)) + ": invalid scene: values nest deeper than " +
                     std::to_string(kMaxSceneDepth) + " levels");
  SceneDocument document{std::move(name), std::move(source), Json(), {}, {}};
  try {
    document.json = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw InputError(At(document.source, PositionOf(text, e.byte == 0 ? 0 : e.byte - 1)) +
                     ": invalid JSON: " + ParseReason(e.what()));
  } catch (const Json::exception& e) { // a number too large for a double
    throw InputError(document.source + ": invalid JSON: " + ParseReason(e.what()));
  }
  if (!document.json.is_object())
    throw InputError(document.source + ": expected a JSON object at the top, got " + DescribeValue(document.json));
  if (const auto twice = FirstDuplicateKey(text)) throw InputError(document.source + ": " + DuplicateKeyText(*twice));
  return document;
}

SceneDocument LoadSceneFile(const std::filesystem::path& path) {
  const std::string source = minihost::ShownName(path.string());
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw InputError(source + ": is a directory, not a scene file");
  const std::string text = ReadInputFile(path, kMaxSceneBytes, source, "scene file");
  SceneDocument document = ParseSceneText(text, source, path.stem().string());
  document.dir = path.parent_path();
  return document;
}

namespace {

// Keys whose values are text: a value typed for them is taken as it stands,
// so "--set title.text=2025" sets the text "2025" and
// --set 'title.text="Weird Al"' the text with its quotes.
bool IsTextKey(const std::string& key) {
  static const std::set<std::string> keys{"text",   "font", "name",          "source",     "composition",
                                          "parent", "type", "justification", "blend_mode", "direction"};
  return keys.count(key) != 0;
}

// The layer object named `name` in the document's "layers", with its index;
// null when the document lists no such layer.
Json* LayerNamed(Json& document, const std::string& name, size_t* index) {
  auto layers = document.find("layers");
  if (layers == document.end() || !layers->is_array()) return nullptr;
  for (size_t i = 0; i < layers->size(); ++i) {
    Json& layer = (*layers)[i];
    if (layer.is_object() && layer.contains("name") && layer["name"] == name) {
      *index = i;
      return &layer;
    }
  }
  return nullptr;
}

// The keys at the top of a scene of layers besides "layers".
constexpr std::string_view kLayeredTopKeys[] = {"composition", "compositions", "host"};
// The most layer names the error below lists.
constexpr size_t kMostListedLayers = 12;

// "no layer is named "titel" (layers: name, title, bar); did you mean
// "title"?": a first key of an override in a scene of layers that names
// neither a layer nor a key of the scene's top.
std::string NoSuchLayerText(const Json& document, const std::string& typed) {
  std::vector<std::string> names;
  const auto layers = document.find("layers");
  if (layers != document.end() && layers->is_array()) {
    for (const Json& layer : *layers) {
      const auto name = layer.is_object() ? layer.find("name") : layer.end();
      if (name != layer.end() && name->is_string()) names.push_back(name->get<std::string>());
    }
  }
  std::string listed;
  for (size_t i = 0; i < names.size() && i < kMostListedLayers; ++i)
    listed += (i == 0 ? "" : ", ") + ShownText(names[i]);
  if (names.size() > kMostListedLayers) listed += ", ...";
  std::vector<std::string> known = names;
  known.insert(known.end(), std::begin(kLayeredTopKeys), std::end(kLayeredTopKeys));
  const std::string hint = DidYouMean(NearestWords(typed, known), QuotedText);
  return "no layer is named " + QuotedText(typed) + " (layers: " + listed + ")" + (hint.empty() ? "" : "; " + hint);
}

} // namespace

void ApplyOverride(SceneDocument& document, std::string_view assignment) {
  const std::string shown = "--set " + ShownText(assignment);
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos || equals == 0) throw InputError(shown + ": expected ID=VALUE or a.b.c=VALUE");
  ApplyOverrideValue(document, assignment.substr(0, equals), Json(std::string(assignment.substr(equals + 1))), true,
                     shown);
}

void ApplyOverrideValue(SceneDocument& document, std::string_view target, const Json& given, bool typed,
                        const std::string& shown) {
  const bool layered = document.json.contains("layers");
  if (layered && target.find('.') == std::string_view::npos)
    throw InputError(shown +
                     ": a scene of layers names the layer: " + ShownText("NAME." + std::string(target) + "=VALUE"));
  std::string path = target.find('.') == std::string_view::npos ? "effect." + std::string(target) : std::string(target);
  std::vector<std::string> keys = SplitPath(path);
  if (keys.size() > kMaxOverridePathDepth)
    throw InputError(shown + ": the path has more than " + std::to_string(kMaxOverridePathDepth) + " keys");

  Json value = given;
  bool parsed = false; // a typed value read as JSON
  std::string_view value_text;
  if (typed) {
    value_text = given.get_ref<const std::string&>();
    if (TooDeepAt(value_text, kMaxSceneDepth) != std::string_view::npos)
      throw InputError(shown + ": the value nests deeper than " + std::to_string(kMaxSceneDepth) + " levels");
    try {
      value = Json::parse(value_text.begin(), value_text.end());
      parsed = true;
    } catch (const Json::exception&) {
      value = given; // not JSON: the text itself
    }
    if (IsTextKey(keys.back())) value = given; // text as typed, quotes included
  } else if (!value.is_string() && !value.is_object() && !value.is_array() && !value.is_null() &&
             IsTextKey(keys.back())) {
    // A number or a switch given for text: the file's own text of it (1e3,
    // 1.50) is gone once read, so it is refused rather than guessed.
    throw InputError(shown + ": " + ShownText(keys.back()) + " takes text, and this is " +
                     (value.is_boolean() ? "the switch " : "the number ") + value.dump() +
                     "; write it as a JSON string (in quotes) to show it as it is written");
  }

  Json* node = &document.json;
  std::string walked; // the path so far, written as the scene's errors write paths
  size_t first = 0;
  // NAME.ID: an effect parameter of the named layer's first instance;
  // NAME.KEY: a value of the named layer.
  size_t index = 0;
  Json* layer = LayerNamed(document.json, keys.front(), &index);
  if (layered && layer == nullptr && keys.front() != "layers" &&
      std::find(std::begin(kLayeredTopKeys), std::end(kLayeredTopKeys), keys.front()) == std::end(kLayeredTopKeys))
    throw InputError(shown + ": " + NoSuchLayerText(document.json, keys.front()));
  if (layer != nullptr && keys.size() > 1) {
    node = layer;
    walked = "layers[" + std::to_string(index) + "]";
    first = 1;
    if (keys.size() == 2 && ParamDiskId(keys[1])) {
      Json& effects = (*layer)["effects"];
      if (!effects.is_array()) effects = Json::array();
      if (effects.empty()) effects.push_back(Json::object());
      node = &effects[0];
      walked += ".effects[0]";
    }
  }
  std::string root; // the first object on the way that the override makes
  for (size_t i = first; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    if (key.empty()) throw InputError(shown + ": the path has an empty key");
    if (!node->is_object())
      throw InputError(shown + ": " + walked + " is " + DescribeValue(*node) + ", not an object with keys");
    walked = MemberPath(walked, key);
    Json& child = (*node)[key];
    if (i + 1 == keys.size()) {
      child = std::move(value);
    } else if (child.is_null()) {
      child = Json::object();
      if (root.empty()) root = walked;
    }
    node = &child;
  }
  if (parsed && !IsTextKey(keys.back())) {
    if (const auto twice = FirstDuplicateKey(value_text, walked))
      throw InputError(shown + ": " + DuplicateKeyText(*twice));
  }
  document.overrides.push_back(SceneOverride{walked, shown, root.empty() ? walked : root});
}

namespace {

// The override that put the value at `path` there: the latest that covers it.
const SceneOverride* CoveringOverride(const SceneDocument& document, const std::string& path) {
  for (auto it = document.overrides.rbegin(); it != document.overrides.rend(); ++it) {
    if (PathIsWithin(path, it->root)) return &*it;
  }
  return nullptr;
}

} // namespace

bool IsOverridden(const SceneDocument& document, const std::string& path) {
  return CoveringOverride(document, path) != nullptr;
}

std::string SceneValueSource(const SceneDocument& document, const std::string& path) {
  const SceneOverride* override = CoveringOverride(document, path);
  const std::string source = override != nullptr ? override->origin : document.source;
  return path.empty() ? source : source + ": " + path;
}

std::string SceneErrorText(const SceneDocument& document, const SceneValueError& error) {
  return SceneValueSource(document, error.path()) + ": " + error.what();
}

} // namespace ravelline_render
