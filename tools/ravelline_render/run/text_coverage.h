// The characters of a scene's text that no installed font has, and the
// control characters other than line breaks (U+0001, a tab), which no font
// draws. The host draws them as the layer font's missing-glyph box; the tool
// says which they are before it renders, and renders all the same.
#pragma once

#include <ostream>

#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {

// At most this many characters a layer are named, one line each; one more
// line counts the rest.
constexpr size_t kMaxMissingCharacterLines = 8;

// One line in `notes` for each character of a text layer's text (in every
// composition) that neither the layer's font nor any installed font has:
// "ravelline-render: warning: scene.json: layer.text: no installed font has
// U+1F9A9 (🦩); it shows as a missing-glyph box", or "... layer.text:
// U+0001 (\u0001) is a control character, which no font draws; it shows as a
// missing-glyph box".
void NoteMissingCharacters(const SceneDocument& document, const SceneSetup& setup, std::ostream& notes);

} // namespace ravelline_render
