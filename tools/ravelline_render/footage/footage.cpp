/*
 * Turns a layer's source into either a description or an open frame source, choosing among three
 * readers: a video layer goes to ffprobe (and ffmpeg to open it), an image layer is a numbered
 * sequence when its source has a pattern mark and no file of that name exists, and otherwise a
 * single still. InspectFootage and OpenFootage make the same three-way choice with the same rate
 * and tool checks, so both reject the same sources. Inspection stops at headers and the probe,
 * while opening returns a minihost::FrameSource. The private helpers copy a header, a sequence's
 * files or a probe into FootageInfo.
 */
#include "tools/ravelline_render/footage/footage.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/footage/image_sequence.h"
#include "tools/ravelline_render/footage/still_image.h"
#include "tools/ravelline_render/footage/video_decoder.h"
#include "tools/ravelline_render/footage/video_probe.h"

namespace ravelline_render {
namespace {

// An image source is a pattern when it has a % and names no file: a still
// may have a % in its name.
bool IsSequence(const std::string& source) {
  // The error_code overload makes a failed check return false instead of throwing, so a source
  // with a % that cannot be checked is taken as a pattern.
  std::error_code ec;
  return HasPatternMark(source) && !std::filesystem::exists(source, ec);
}

void CheckSequenceRate(double rate) {
  // The isfinite test is what catches NaN, since NaN <= 0.0 is false; the default rate 0.0 fails
  // the second test.
  if (!std::isfinite(rate) || rate <= 0.0)
    throw std::invalid_argument("an image sequence needs the composition's frame rate");
}

struct VideoTools {
  std::string ffprobe;
  std::string ffmpeg;
};

VideoTools FindVideoTools(const std::string& source, const std::string& search_path) {
  VideoTools tools{FindProgram("ffprobe", search_path), FindProgram("ffmpeg", search_path)};
  // ffprobe is checked first, so when both are missing only ffprobe is named. Both are looked up
  // even for inspection, which uses only ffprobe, so a video without ffmpeg is already rejected
  // there.
  const char* missing = tools.ffprobe.empty() ? "ffprobe" : tools.ffmpeg.empty() ? "ffmpeg" : nullptr;
  if (missing != nullptr)
    throw RenderError("cannot read the video " + OneLine(source) + ": " + missing + " is not on PATH");
  return tools;
}

FootageInfo StillInfo(const ImageHeader& header) {
  FootageInfo info;
  info.form = FootageForm::kStill;
  info.width = header.width;
  info.height = header.height;
  info.has_alpha = header.has_alpha;
  return info;
}

FootageInfo SequenceInfo(const SequenceFiles& files, double rate) {
  FootageInfo info = StillInfo(files.header);
  info.form = FootageForm::kSequence;
  // The count spans the lowest to the highest number, gaps included: files numbered 3, 4 and 7
  // give 7 - 3 + 1 = 5 frames.
  info.frame_count = files.numbers.back() - files.numbers.front() + 1;
  info.frame_rate = rate;
  // For example 48 frames at 24 a second last 2.0 seconds.
  info.duration = double(info.frame_count) / rate;
  return info;
}

FootageInfo VideoInfo(const VideoProbe& probe) {
  FootageInfo info;
  info.form = FootageForm::kVideo;
  info.width = probe.width;
  info.height = probe.height;
  info.has_alpha = probe.has_alpha;
  info.frame_count = probe.frame_count;
  info.frame_rate = probe.rate();
  // The duration comes from the probed frame count and rate, e.g. 100 frames at 25 a second give
  // 4.0 seconds.
  info.duration = double(probe.frame_count) / probe.rate();
  return info;
}

} // namespace

FootageInfo InspectFootage(const std::string& source, FootageKind kind, const FootageOptions& options) {
  if (kind == FootageKind::kVideo)
    return VideoInfo(ProbeVideo(FindVideoTools(source, options.search_path).ffprobe, source));
  if (IsSequence(source)) {
    CheckSequenceRate(options.frame_rate);
    return SequenceInfo(FindSequenceFiles(source), options.frame_rate);
  }
  // Only the header is read here, so damage in a still's pixels is not found until OpenFootage
  // decodes it.
  return StillInfo(ReadImageHeader(source));
}

std::shared_ptr<minihost::FrameSource> OpenFootage(const std::string& source, FootageKind kind,
                                                   const FootageOptions& options) {
  if (kind == FootageKind::kVideo) {
    const VideoTools tools = FindVideoTools(source, options.search_path);
    // The probe made here is handed to the decoder, so the video is described once per opening.
    return OpenVideo(source, ProbeVideo(tools.ffprobe, source), tools.ffmpeg);
  }
  if (IsSequence(source)) {
    CheckSequenceRate(options.frame_rate);
    return OpenImageSequence(FindSequenceFiles(source), options.frame_rate);
  }
  // The still is decoded in full now, unlike a sequence or a video whose frames are read when
  // asked for.
  return MakeStillSource(DecodeImage(source));
}

} // namespace ravelline_render
