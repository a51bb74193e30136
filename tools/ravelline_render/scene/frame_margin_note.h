// frame_margin on a text layer: older scenes set how far a text layer's own
// frame reached beyond its glyphs. The host now draws a text layer into the
// composition's frame with its transform applied (continuously rasterized),
// so the key has nothing left to do; a scene that sets it still loads, and
// the tool says the key is ignored.
#pragma once

#include <ostream>

#include "tools/ravelline_render/scene/scene_document.h"

namespace ravelline_render {

// One warning line in `notes` for each layer of a document that
// ReadSceneSetup has read (in every composition) that sets frame_margin:
// "ravelline-render: warning: scene.json: layers[1].frame_margin: ...".
void NoteFrameMargins(const SceneDocument& document, std::ostream& notes);

} // namespace ravelline_render
