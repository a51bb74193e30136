// Keys given twice in one object of a scene. A JSON parser keeps the last of
// them without a word, so a value typed twice would be lost unseen; the tool
// refuses the scene instead and names the key's path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravelline_render {

// The path of the first key that an object of `text` (JSON that parses)
// gives a second time, under `base` (the path of the text's own value):
// "layers[1].font" for the second "font" of the second layer. Nullopt when
// every object gives each key once.
std::optional<std::string> FirstDuplicateKey(std::string_view text, const std::string& base = "");

} // namespace ravelline_render
