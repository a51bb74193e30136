// Which frames a render writes. Frames are numbered from 1, as the files are
// named (frame_00001.png is frame 1, at composition time 0), so a range given
// to one render of a split job names the files it writes.
#pragma once

#include <string>
#include <string_view>

namespace ravelline_render {

struct FrameRange {
  int first = 1; // inclusive, 1-based
  int last = 1;  // inclusive
  int count() const { return last - first + 1; }
};

// Parses "N" (frame N alone) or "A-B" (frames A to B). Throws InputError.
FrameRange ParseFrameRange(std::string_view text);

// The composition's frames 1..frame_count when `requested` is empty;
// otherwise `requested`, checked against them. Throws InputError naming the
// option's text.
FrameRange FramesToRender(const FrameRange* requested, const std::string& option_text, int frame_count,
                          double frame_rate);

} // namespace ravelline_render
