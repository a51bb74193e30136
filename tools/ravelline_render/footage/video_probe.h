// What ffprobe says of a video file's first video stream: frame size, frame
// rate, length in frames and whether its pixels carry alpha.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pf_basic.h"

namespace ravelline_render {

struct VideoProbe {
  A_long width = 0;
  A_long height = 0;
  long rate_num = 0; // frames a second, as a fraction
  long rate_den = 1;
  long frame_count = 0;     // from the stream's own count, or its duration at the frame rate; at least 1
  std::string pixel_format; // ffmpeg's name: "yuv420p", "yuva444p10le", ...
  bool has_alpha = false;

  double rate() const { return double(rate_num) / double(rate_den); }
};

// Whether frames of ffmpeg's pixel format `name` carry alpha ("rgba",
// "yuva420p", "argb", "ya8", "gbrap10le", ...; "pal8" too: a palette can
// hold transparency).
bool PixelFormatHasAlpha(std::string_view name);

// ffprobe's arguments after the program name for the file at `path` (named
// through the file protocol, so no name is read as an option or a protocol).
std::vector<std::string> ProbeArguments(const std::filesystem::path& path);

// The description in ffprobe's JSON output (stream entries width, height,
// pix_fmt, avg_frame_rate, r_frame_rate, nb_frames, duration; format entry
// duration). Throws FootageSourceError: no video stream, no frame size, no
// frame rate.
VideoProbe ParseVideoProbe(std::string_view json);

// Runs `ffprobe` on the file at `path`. Throws FootageSourceError when the
// file is missing or unreadable or ffprobe cannot read it (with ffprobe's own
// words), RenderError when ffprobe cannot be started.
VideoProbe ProbeVideo(const std::string& ffprobe, const std::filesystem::path& path);

} // namespace ravelline_render
