/*
 * Maps the three page file names to texts built into the tool; any other name gives an empty view.
 */
#include "tools/ravelline_render/studio/studio_page.h"

#include "ravelline_render/generated/studio_page_files.h"

namespace ravelline_render {

std::string_view StudioPageFile(std::string_view name) {
  if (name == "index.html") return kStudioIndexHtml;
  if (name == "studio.js") return kStudioJs;
  if (name == "studio.css") return kStudioCss;
  return {};
}

} // namespace ravelline_render
