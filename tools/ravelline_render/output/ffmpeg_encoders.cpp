/*
 * Answers whether the installed ffmpeg has an encoder by running ffmpeg -encoders for each
 * question and looking for the exact name in the table it prints.
 */
#include "tools/ravelline_render/output/ffmpeg_encoders.h"

#include <algorithm>
#include <sstream>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {

std::vector<std::string> ListedEncoders(std::string_view listing) {
  std::vector<std::string> names;
  std::istringstream lines{std::string(listing)};
  std::string line;
  // Every line up to and including the first one starting with "------" belongs to the legend and
  // is skipped, so the legend's own words are never taken as names.
  bool past_legend = false;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string flags, name;
    words >> flags >> name;
    if (!past_legend) {
      past_legend = flags.find("------") == 0;
      continue;
    }
    // A blank line, or a line of one word, adds nothing.
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

bool FfmpegHasEncoder(const std::string& ffmpeg, std::string_view encoder) {
  const ProgramOutput listing = RunForOutput({ffmpeg, "-hide_banner", "-nostdin", "-encoders"});
  if (!ExitedWithZero(listing.status))
    throw RenderError(minihost::ShownName(ffmpeg) + " -encoders failed (" + WaitStatusText(listing.status) + ")");
  const std::vector<std::string> names = ListedEncoders(listing.out);
  // The match is on the whole name, so asking for "libx264" is not satisfied by "libx264rgb"
  // alone.
  return std::find(names.begin(), names.end(), encoder) != names.end();
}

} // namespace ravelline_render
