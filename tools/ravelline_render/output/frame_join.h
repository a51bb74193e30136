// A video from PNG frames already written: what a farm's join does once the
// ranges of a scene's frames are rendered on several nodes. The frames go to
// ffmpeg as the render would have sent them, so the video is byte for byte
// that of a render in one process.
#pragma once

#include <filesystem>

#include "tools/ravelline_render/output/video_feed.h"

namespace ravelline_render {

// Feeds frames `first` to `last` of `dir` (frame_00001.png, ...) to `video`
// in order. Throws RenderError naming a frame that is missing or unreadable.
void JoinFrames(const std::filesystem::path& dir, int first, int last, VideoFeed& video);

} // namespace ravelline_render
