// The layered form of a scene: "layers" beside "composition" (the main
// composition's layers, top first) and "compositions" (further compositions
// by name, each with its own settings and "layers"). Every layer has a name,
// unique within its composition; a parent names a layer of the same
// composition; a precomposition names one of "compositions". Footage is
// opened as it is read, so a source that cannot be used is a bad scene.
#pragma once

#include <filesystem>

#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {

// Reads the layered parts of `root` into `setup` (setup.comp's settings are
// read already). Throws SceneValueError for a missing or duplicate name, a
// parent that does not exist, a parent cycle, a precomposition that does not
// exist or that contains itself, directly or not, and a source that cannot be
// used.
void ReadLayeredScene(const JsonNode& root, const std::filesystem::path& scene_dir, SceneSetup& setup);

} // namespace ravelline_render
