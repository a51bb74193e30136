/*
 * Turns the --frames text into an inclusive range of frame numbers from 1, checks it against the
 * composition's length, and maps frames to workers by their offset from the range's first frame
 * modulo the worker count.
 */
#include "tools/ravelline_render/run/frame_range.h"

#include <charconv>

#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {
namespace {

// A cap of eight digits keeps every accepted number within int range.
constexpr int kMaxFrameNumber = 99999999;

bool ParseFrameNumber(std::string_view text, int* number) {
  // The length check comes before from_chars, so it can't overflow. The end check rejects trailing
  // text such as "5x", and from_chars rejects a sign or spaces.
  if (text.empty() || text.size() > 8) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *number);
  return ec == std::errc() && end == text.data() + text.size() && *number >= 1 && *number <= kMaxFrameNumber;
}

} // namespace

FrameRange ParseFrameRange(std::string_view text) {
  const std::string shown = "--frames " + ShownText(text);
  FrameRange range;
  // Only the first dash splits. "-5" and "3-" leave an empty side, and "1-2-3" fails because "2-3"
  // has a trailing "-3".
  const size_t dash = text.find('-');
  // A single number N is the range N to N.
  const bool ok = dash == std::string_view::npos
                      ? ParseFrameNumber(text, &range.first) && ParseFrameNumber(text, &range.last)
                      : ParseFrameNumber(text.substr(0, dash), &range.first) &&
                            ParseFrameNumber(text.substr(dash + 1), &range.last);
  if (!ok) throw InputError(shown + ": expected a frame number N or a range A-B of frame numbers from 1");
  // For example, "10-3" fails with "(3 < 10)".
  if (range.last < range.first)
    throw InputError(shown + ": the range ends before it starts (" + std::to_string(range.last) + " < " +
                     std::to_string(range.first) + ")");
  return range;
}

FrameShare ShareOfWorker(const FrameRange& range, int worker, int workers) {
  return FrameShare{range.first + worker, range.last, workers};
}

// For example, range 5-20 with 4 workers sends frame 11 to worker (11-5)%4 = 2, whose share starts
// at 5+2 = 7.
int WorkerOfFrame(const FrameRange& range, int frame, int workers) { return (frame - range.first) % workers; }

FrameRange FramesToRender(const FrameRange* requested, const std::string& option_text, int frame_count,
                          double frame_rate) {
  // With no --frames, the whole composition renders. Only the end needs checking, since parsing
  // already keeps first between 1 and last.
  if (requested == nullptr) return FrameRange{1, frame_count};
  if (requested->last > frame_count)
    throw InputError("--frames " + ShownText(option_text) + ": the composition has " + std::to_string(frame_count) +
                     " frames (1 to " + std::to_string(frame_count) + " at " + NumberText(frame_rate) +
                     " frames per second)");
  return *requested;
}

} // namespace ravelline_render
