// What of a scene's text the host cannot show as written, said before the
// render, which goes on all the same: the characters that no installed font
// has and the control characters other than line breaks (U+0001, a tab),
// which no font draws (the host draws both as the layer font's missing-glyph
// box), and the lines of paragraph text that lie below its box (the host
// leaves them out).
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {

// At most this many characters a layer are named, one line each; one more
// line counts the rest.
constexpr size_t kMaxMissingCharacterLines = 8;

// For every text layer (in every composition), one line in `notes` for each
// character of its text that neither the layer's font nor any installed font
// has: "ravelline-render: warning: scene.json: layer.text: no installed font
// has U+1F9A9 (🦩); it shows as a missing-glyph box", or "... layer.text:
// U+0001 (\u0001) is a control character, which no font draws; it shows as a
// missing-glyph box"; and one line when its box is too small for its text:
// "ravelline-render: warning: scene.json: layers[0].box: layer "Quote": 13 of
// the 16 lines of its text lie below the box and are not drawn".
// `name_missing` false: the characters no font has are left to MissingScripts.
void NoteTextShortfalls(const SceneDocument& document, const SceneSetup& setup, std::ostream& notes,
                        bool name_missing = true);

// The characters of the scene's text layers that no installed font has
// (control characters aside), each once.
std::vector<char32_t> MissingCharacters(const SceneSetup& setup);

// The Debian package whose fonts cover `script` (an ICU UScriptCode):
// "fonts-noto-cjk" for Chinese, Japanese and Korean, "fonts-symbola" for
// emoji and symbols, "fonts-noto-core" for the other living scripts.
std::string FontPackageFor(int script);

// A batch's characters that no installed font has, by script, said once for
// all rows: "ravelline-render: warning: rows.csv: 35 characters of the
// Devanagari script (in 10 rows: 3-12) have no installed font and show as
// missing-glyph boxes; Debian's fonts-noto-core covers it".
class MissingScripts {
 public:
  void Add(size_t row, const std::vector<char32_t>& missing);
  void Note(const std::string& source, std::ostream& notes) const;

 private:
  struct Tally {
    std::set<char32_t> characters;
    std::set<size_t> rows;
  };
  std::map<int, Tally> scripts_;
};

} // namespace ravelline_render
