// A project written back as a scene file: the composition, the layer and
// every value-holding parameter of the effect, including the values the
// module wrote (FILL_COLOR, IS_INIT), so a later run starts from them.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "minihost/project.h"

namespace ravelline_render {

nlohmann::ordered_json ProjectSceneJson(const minihost::Project& project);

// The scene as text: objects indented a key a line, short arrays on one
// line, a final newline. Text that is not UTF-8 is written as U+FFFD.
std::string SceneText(const nlohmann::ordered_json& scene);

// Writes SceneText(scene) to `path`. Throws RenderError.
void WriteSceneFile(const nlohmann::ordered_json& scene, const std::filesystem::path& path);

} // namespace ravelline_render
