/*
 * Reads the numbered PNG frames from first to last and adds each to the video feed in order,
 * stopping with an error at the first frame file that is not there.
 */
#include "tools/ravelline_render/output/frame_join.h"

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/png_output.h"

namespace ravelline_render {

void JoinFrames(const std::filesystem::path& dir, int first, int last, VideoFeed& video) {
  for (int frame = first; frame <= last; ++frame) {
    const std::filesystem::path path = FramePath(dir, frame);
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a path that cannot be checked
    // is reported as missing.
    if (!std::filesystem::is_regular_file(path, ec))
      throw RenderError("cannot join the video: " + minihost::ShownName(path.string()) + " is missing");
    const auto world = ReadPng(path);
    video.Add(world->View());
  }
}

} // namespace ravelline_render
