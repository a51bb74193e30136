// Several instances of this effect on one layer. The effect draws the layer's
// text from its outlines, not from the pixels it is given, so each instance
// replaces what the instances before it drew: only the last one's look shows.
// The tool says so before it renders, and renders all the same.
#pragma once

#include <ostream>

#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {

// One line in `notes` for each layer (in every composition) with more than
// one instance: "ravelline-render: warning: scene.json: layers[0].effects[1]:
// this effect draws the layer's text from its outlines, not from its input,
// so it replaces the look of layers[0].effects[0]; only the last instance on
// a layer shows".
void NoteReplacedInstances(const SceneDocument& document, const SceneSetup& setup, std::ostream& notes);

} // namespace ravelline_render
