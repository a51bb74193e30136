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

// The frames one render process renders: first, first + step, ... up to
// last. A job split over N processes gives process k (from 0) every N-th
// frame from the range's (k+1)-th, so the processes finish frames in about
// the order of the range and an encoder fed in that order waits little.
struct FrameShare {
  int first = 1;
  int last = 0; // inclusive; a share may hold no frame (first > last)
  int step = 1;
  int count() const { return first > last ? 0 : (last - first) / step + 1; }
};

// The whole range in one process.
inline FrameShare WholeRange(const FrameRange& range) { return FrameShare{range.first, range.last, 1}; }
// The share of process `worker` (0 to workers - 1) of `workers`.
FrameShare ShareOfWorker(const FrameRange& range, int worker, int workers);
// The process that renders `frame` of the range.
int WorkerOfFrame(const FrameRange& range, int frame, int workers);

// Parses "N" (frame N alone) or "A-B" (frames A to B). Throws InputError.
FrameRange ParseFrameRange(std::string_view text);

// The composition's frames 1..frame_count when `requested` is empty;
// otherwise `requested`, checked against them. Throws InputError naming the
// option's text.
FrameRange FramesToRender(const FrameRange* requested, const std::string& option_text, int frame_count,
                          double frame_rate);

} // namespace ravelline_render
