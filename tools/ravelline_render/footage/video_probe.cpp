/*
 * Runs ffprobe on a video file and turns its JSON description of the first video stream into a
 * VideoProbe. ProbeVideo checks the file, then spawns ffprobe with standard input from /dev/null,
 * the JSON on a pipe and its messages in an anonymous memory file. It reads the pipe to its end,
 * waits, and hands the text to ParseVideoProbe; on a nonzero exit it throws with ffprobe's last
 * message line instead. ParseVideoProbe goes through TextOf and the parsers beside it, so a number
 * is accepted whether ffprobe wrote it as a JSON number or as a string.
 */
#include "tools/ravelline_render/footage/video_probe.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/base/unique_fd.h"
#include "tools/ravelline_render/footage/footage_file.h"
#include "tools/ravelline_render/footage/footage_source_error.h"

namespace ravelline_render {
namespace {

using Json = nlohmann::json;

// A member of a JSON object as text, as ffprobe writes numbers it may not know
// ("N/A") and fractions; empty when it is absent.
std::string TextOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  // dump() gives a number's JSON text, so 1920 and "1920" parse alike; a fractional number such as
  // 29.97 later fails ParseLong.
  if (found->is_number()) return found->dump();
  return {};
}

// Only the whole text as a base-10 integer passes: "12x" and "" fail, and so does a value beyond
// long, for which strtol sets ERANGE.
bool ParseLong(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // Cleared first because strtol sets errno only on failure and leaves it alone on success.
  errno = 0;
  *value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// "30000/1001" as a positive fraction.
bool ParseRate(const std::string& text, long* num, long* den) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  // Both halves must be whole and positive, so a rate such as "0/0" or "25" fails and the caller
  // can try the next entry.
  return ParseLong(text.substr(0, slash), num) && ParseLong(text.substr(slash + 1), den) && *num > 0 && *den > 0;
}

bool ParseSeconds(const std::string& text, double* seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  *seconds = std::strtod(text.c_str(), &end);
  // "N/A" fails at its first character; zero, negative, infinite and NaN durations fail too.
  return *end == '\0' && std::isfinite(*seconds) && *seconds > 0.0;
}

// What a program wrote on its standard error so far.
std::string WrittenTo(int fd) {
  // The child's writes moved the shared file offset to the end, so it is rewound before the text
  // is read back.
  if (lseek(fd, 0, SEEK_SET) != 0) return {};
  return ReadToEnd(fd);
}

} // namespace

// The marks count anywhere in the name ("yuva420p", "bgra"), while "gbrap" and "ya" count only at
// the start: "ya8" and "gbrap10le" pass, "yuv420p" does not.
bool PixelFormatHasAlpha(std::string_view name) {
  static constexpr std::string_view kWithAlpha[] = {"yuva", "rgba", "bgra", "argb", "abgr", "ayuv", "vuya", "pal8"};
  for (std::string_view mark : kWithAlpha) {
    if (name.find(mark) != std::string_view::npos) return true;
  }
  return name.substr(0, 5) == "gbrap" || name.substr(0, 2) == "ya"; // planar RGB and grey with alpha
}

std::vector<std::string> ProbeArguments(const std::filesystem::path& path) {
  return {"-hide_banner",
          "-v",
          "error",
          "-select_streams",
          "v:0",
          "-show_entries",
          "stream=width,height,pix_fmt,avg_frame_rate,r_frame_rate,nb_frames,duration:format=duration",
          "-of",
          "json",
          "file:" + std::filesystem::absolute(path).string()};
}

VideoProbe ParseVideoProbe(std::string_view json) {
  // Parsing with exceptions off yields a discarded value for malformed text; that value is not an
  // object, so bad output ends in the same error.
  const Json document = Json::parse(json, nullptr, false);
  if (!document.is_object()) throw FootageSourceError("ffprobe described no streams");
  const auto streams = document.find("streams");
  if (streams == document.end() || !streams->is_array() || streams->empty() || !streams->front().is_object())
    throw FootageSourceError("no video stream in the file");
  const Json& stream = streams->front();

  VideoProbe probe;
  long width = 0;
  long height = 0;
  if (!ParseLong(TextOf(stream, "width"), &width) || !ParseLong(TextOf(stream, "height"), &height) || width < 1 ||
      height < 1)
    throw FootageSourceError("the video stream has no frame size");
  // The side limit is tested first, so the values narrowed to A_long for WorldSizeAllowed are
  // small enough to fit.
  if (width > minihost::kMaxWorldSide || height > minihost::kMaxWorldSide ||
      !minihost::WorldSizeAllowed(A_long(width), A_long(height)))
    throw FootageSourceError("the video is too large (" + std::to_string(width) + "x" + std::to_string(height) +
                             " pixels)");
  probe.width = A_long(width);
  probe.height = A_long(height);

  // The average rate where the stream knows it; the base rate otherwise.
  if (!ParseRate(TextOf(stream, "avg_frame_rate"), &probe.rate_num, &probe.rate_den) &&
      !ParseRate(TextOf(stream, "r_frame_rate"), &probe.rate_num, &probe.rate_den))
    throw FootageSourceError("the video stream has no frame rate");

  long frames = 0;
  double seconds = 0.0;
  // The stream's own frame count wins; otherwise the stream's duration, then the container's, is
  // turned into frames at the probed rate.
  if (ParseLong(TextOf(stream, "nb_frames"), &frames) && frames > 0) {
    probe.frame_count = frames;
  } else if (ParseSeconds(TextOf(stream, "duration"), &seconds) ||
             (document.contains("format") && document["format"].is_object() &&
              ParseSeconds(TextOf(document["format"], "duration"), &seconds))) {
    // For example, 10.01 s at 30000/1001 gives 300.0, so 300 frames. The cap of 1e15 keeps
    // lround's result within long, and the floor of 1 keeps a very short duration (0.01 s at 25
    // fps rounds to 0) at one frame.
    probe.frame_count = std::max(1L, std::lround(std::min(seconds * probe.rate(), 1e15)));
  } else {
    probe.frame_count = 1; // a single picture: the decoder finds out how many there are
  }

  probe.pixel_format = TextOf(stream, "pix_fmt");
  probe.has_alpha = PixelFormatHasAlpha(probe.pixel_format);
  return probe;
}

VideoProbe ProbeVideo(const std::string& ffprobe, const std::filesystem::path& path) {
  CheckFootageFile(path);
  Pipe out = MakePipe();
  // Messages go to a memory file rather than a second pipe, so ffprobe cannot block on a full,
  // unread error pipe while only standard output is read.
  const UniqueFd messages(memfd_create("ffprobe-messages", MFD_CLOEXEC));
  if (!messages) throw RenderError(std::string("cannot keep ffprobe's messages: ") + std::strerror(errno));
  const UniqueFd null(open("/dev/null", O_RDONLY | O_CLOEXEC));
  std::vector<std::string> args = ProbeArguments(path);
  args.insert(args.begin(), ffprobe);
  ChildProcess child = SpawnProgram(args, ChildStreams{null.get(), out.write.get(), messages.get()});
  // The parent's copy of the write end must be closed, or ReadToEnd would never see end of file
  // after ffprobe exits.
  out.write.Reset();
  // Read before Wait, so a long output cannot fill the pipe and leave ffprobe blocked while the
  // tool waits for it.
  const std::string json = ReadToEnd(out.read.get());
  const int status = child.Wait();
  if (!ExitedWithZero(status)) {
    std::string said = LastLine(WrittenTo(messages.get()), std::string::npos);
    // ffprobe names the file first; the reason goes after the source anyway.
    const std::string named = ProbeArguments(path).back() + ": ";
    if (said.rfind(named, 0) == 0) said = said.substr(named.size());
    said = LastLine(said);
    throw FootageSourceError("ffprobe cannot read it (" + WaitStatusText(status) + ")" +
                             (said.empty() ? std::string() : ": " + said));
  }
  return ParseVideoProbe(json);
}

} // namespace ravelline_render
