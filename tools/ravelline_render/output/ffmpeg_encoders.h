// Which encoders the installed ffmpeg has: a build of ffmpeg may lack one a
// video format needs (libvpx-vp9 for webm, say), and the tool says so before
// it renders rather than after.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravelline_render {

// The encoder names in the output of `ffmpeg -hide_banner -encoders`: the
// second word of each line after the "------" line that ends the legend.
std::vector<std::string> ListedEncoders(std::string_view listing);

// Whether the ffmpeg program at `ffmpeg` lists `encoder`. Throws RenderError
// when ffmpeg cannot be run or fails.
bool FfmpegHasEncoder(const std::string& ffmpeg, std::string_view encoder);

} // namespace ravelline_render
