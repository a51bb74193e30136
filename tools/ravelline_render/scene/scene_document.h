// A scene document: the JSON text of a scene file (or of the built-in demo),
// parsed with its nesting and size bounded, plus the command line's --set
// overrides written into it. Errors name where a value came from: the file,
// or the --set that put it there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {

// Bounds on what a scene file may be.
constexpr size_t kMaxSceneBytes = 16 * 1024 * 1024;
constexpr int kMaxSceneDepth = 32;

struct SceneOverride {
  std::string path;   // as errors write it: "effect.OPACITY", "layer.text", layer["odd key"]
  std::string origin; // what errors name: "--set OPACITY=50", or "rows.csv: row 3, column OPACITY"
  // What the override put into the document: the value at `path`, or the
  // first object on the way to it that the document did not hold ("layr"
  // for "layr.text=Hi" in a scene without "layr"). Errors at or below it name
  // the override.
  std::string root;
};

struct SceneDocument {
  std::string name;   // the scene's name: the file's stem, or "demo"
  std::string source; // what errors name: the file path (minihost::ShownName), or "built-in demo scene"
  Json json;
  std::vector<SceneOverride> overrides;
  std::filesystem::path dir; // where the scene's relative footage sources are: the file's folder
};

// Parses scene text. Throws InputError naming `source`, the line and the
// column for text that is not JSON, nests deeper than kMaxSceneDepth or is not
// an object.
SceneDocument ParseSceneText(std::string_view text, std::string source, std::string name);
// Reads and parses a scene file. Throws InputError for a file that cannot be
// read or is larger than kMaxSceneBytes.
SceneDocument LoadSceneFile(const std::filesystem::path& path);

// Applies "ID=VALUE" (an effect parameter: effect.ID) or "a.b.c=VALUE" (a
// path of object keys from the document's top). VALUE is JSON; text that is
// not JSON is taken as a string, and the value of a text key ("text",
// "font", "name", ...) is always the text as typed, quotes included. In a scene of layers the path
// starts with a layer's name or a key of the scene's top. Throws InputError
// for an assignment without "=", a path through something that is not an
// object, and, in a scene of layers, a first key that names neither.
void ApplyOverride(SceneDocument& document, std::string_view assignment);
// Sets the value at `target` ("ID" or "a.b.c", as before --set's "=") to
// `value`: JSON text or text when `typed` (as --set's VALUE), a JSON value
// as it stands otherwise, where a number or a switch for a text key is
// refused. Errors name `origin`. Throws InputError.
void ApplyOverrideValue(SceneDocument& document, std::string_view target, const Json& value, bool typed,
                        const std::string& origin);

// Whether the value at `path` was put there by a --set override.
bool IsOverridden(const SceneDocument& document, const std::string& path);

// "scene.json: effect.OPACITY: 120 is outside ..." or, for a value an
// override put there, "--set OPACITY=120: effect.OPACITY: ...".
std::string SceneErrorText(const SceneDocument& document, const SceneValueError& error);
// Where the value at `path` comes from, as SceneErrorText names it:
// "scene.json: effect.OPACITY" or "--set OPACITY=120: effect.OPACITY".
std::string SceneValueSource(const SceneDocument& document, const std::string& path);

} // namespace ravelline_render
