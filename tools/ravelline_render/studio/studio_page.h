// The page's files, embedded in the tool at build time from studio/page/.
#pragma once

#include <string_view>

namespace ravelline_render {

// The file `name` of the page ("index.html", "studio.js", "studio.css");
// empty for any other name.
std::string_view StudioPageFile(std::string_view name);

} // namespace ravelline_render
