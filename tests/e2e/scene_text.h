// A scene's setup read from its JSON text, as the renderer reads a scene file
// named s.json.
#pragma once

#include <string>

#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_test {

inline ravelline_render::SceneSetup ReadSceneText(const std::string& text) {
  return ravelline_render::ReadSceneSetup(ravelline_render::ParseSceneText(text, "s.json", "s").json);
}

} // namespace ravelline_test
