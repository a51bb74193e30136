/*
 * Maps each video format to ffmpeg arguments and feeds raw frames to an ffmpeg child through a
 * pipe. VideoWriter starts ffmpeg in its constructor, with the pipe as standard input and a memory
 * file as standard error, then writes each frame's converted bytes. Finish closes the pipe, waits,
 * and renames the file ffmpeg wrote under a .partial-PID name to the real one. A failure builds
 * its message from the wait status and ffmpeg's last line; a writer destroyed before Finish
 * removes the partial file.
 */
#include "tools/ravelline_render/output/video_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {
namespace {

// Every format but kNone, in the order VideoFormatNamed tries them.
constexpr VideoFormat kFormats[] = {VideoFormat::kMp4, VideoFormat::kGif, VideoFormat::kMov, VideoFormat::kWebm};

void Append(std::vector<std::string>& args, std::initializer_list<const char*> more) {
  for (const char* a : more) args.emplace_back(a);
}

// Everything ffmpeg wrote on its standard error so far.
std::string ReadAllFrom(int fd) {
  // ffmpeg's writes moved the file offset to the end, so reading starts over from the beginning.
  if (lseek(fd, 0, SEEK_SET) != 0) return {};
  return ReadToEnd(fd);
}

} // namespace

std::string_view VideoExtension(VideoFormat format) {
  switch (format) {
  case VideoFormat::kMp4:
    return "mp4";
  case VideoFormat::kGif:
    return "gif";
  case VideoFormat::kMov:
    return "mov";
  case VideoFormat::kWebm:
    return "webm";
  default:
    return "";
  }
}

std::optional<VideoFormat> VideoFormatNamed(std::string_view name) {
  // kNone is not in kFormats and has no extension, so its name is matched on its own.
  if (name == "none") return VideoFormat::kNone;
  for (VideoFormat format : kFormats) {
    if (VideoExtension(format) == name) return format;
  }
  return std::nullopt;
}

std::string_view VideoEncoder(VideoFormat format) {
  switch (format) {
  case VideoFormat::kMp4:
    return "libx264";
  case VideoFormat::kGif:
    return "gif";
  case VideoFormat::kMov:
    return "prores_ks";
  case VideoFormat::kWebm:
    return "libvpx-vp9";
  default:
    return "";
  }
}

VideoSize VideoFrameSize(VideoFormat format, int width, int height) {
  // yuv420p needs even sides, so odd ones round up: 1921x1081 becomes 1922x1082.
  if (format == VideoFormat::kMp4) return {(width + 1) / 2 * 2, (height + 1) / 2 * 2};
  return {width, height};
}

PipedPixels PipedPixelsFor(VideoFormat format, bool frames_have_alpha) {
  switch (format) {
  case VideoFormat::kMov:
  case VideoFormat::kWebm:
    return PipedPixels::kStraightArgb;
  case VideoFormat::kGif:
    // An opaque GIF takes plain RGB; with alpha, straight ARGB lets the palette keep a transparent
    // entry.
    return frames_have_alpha ? PipedPixels::kStraightArgb : PipedPixels::kRgbOverBlack;
  default:
    // MP4, and anything else, gets YUV 4:2:0.
    return PipedPixels::kYuv420OverBlack;
  }
}

bool IsX264Preset(std::string_view name) {
  for (const std::string_view preset : kX264Presets) {
    if (preset == name) return true;
  }
  return false;
}

std::vector<std::string> FfmpegArguments(VideoFormat format, PipedPixels pixels, const std::filesystem::path& output,
                                         VideoSize size, double frame_rate, std::string_view x264_preset) {
  // Everything before -i describes the input: raw frames of this pixel format, size and rate on
  // standard input. -nostdin turns off ffmpeg's keyboard commands, and -y lets it replace an
  // existing file.
  std::vector<std::string> args{"-hide_banner",
                                "-loglevel",
                                "error",
                                "-nostdin",
                                "-y",
                                "-f",
                                "rawvideo",
                                "-pix_fmt",
                                std::string(PipedPixelFormat(pixels)),
                                "-s",
                                std::to_string(size.width) + "x" + std::to_string(size.height),
                                "-framerate",
                                NumberText(frame_rate),
                                "-i",
                                "pipe:0",
                                "-an"};
  switch (format) {
  case VideoFormat::kMp4:
    Append(args, {"-c:v", "libx264", "-preset"});
    args.emplace_back(x264_preset);
    // -crf 18 is a high constant quality; +faststart moves the index to the front so that playback
    // can begin before the whole file has loaded.
    Append(args, {"-crf", "18", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4"});
    break;
  case VideoFormat::kGif:
    // With alpha, one palette entry stays transparent and pixels below half
    // coverage take it: GIF transparency is all or nothing.
    Append(args, {"-vf",
                  pixels == PipedPixels::kStraightArgb
                      ? "split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128"
                      : "split[a][b];[a]palettegen[p];[b][p]paletteuse",
                  "-loop", "0", "-f", "gif"});
    break;
  case VideoFormat::kMov:
    // The 4444 profile at 10 bits with alpha keeps transparency.
    Append(args, {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le", "-f", "mov"});
    break;
  case VideoFormat::kWebm:
    // Constant quality (-b:v 0 with -crf); -row-mt spreads a frame over the cores.
    Append(args, {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-crf", "24", "-b:v", "0", "-deadline", "good",
                  "-cpu-used", "4", "-row-mt", "1", "-f", "webm"});
    break;
  default:
    break;
  }
  // The file protocol, by name: a path is never read as an option or a protocol.
  args.push_back("file:" + std::filesystem::absolute(output).string());
  return args;
}

VideoWriter::VideoWriter(const std::string& ffmpeg, VideoFormat format, bool frames_have_alpha,
                         std::filesystem::path output, int width, int height, double frame_rate,
                         std::string_view x264_preset)
    : output_(std::move(output)),
      unfinished_(output_.string() + ".partial-" + std::to_string(getpid())),
      size_(VideoFrameSize(format, width, height)),
      pixels_(PipedPixelsFor(format, frames_have_alpha)),
      converter_(pixels_) {
  // A memory file holds all of ffmpeg's error output, so ffmpeg never blocks on a full pipe, and
  // the output can be read back after ffmpeg exits.
  messages_ = UniqueFd(memfd_create("ffmpeg-messages", MFD_CLOEXEC));
  if (!messages_) throw RenderError(std::string("cannot keep ffmpeg's messages: ") + std::strerror(errno));
  Pipe pipe = MakePipe();
  // A frame is megabytes: a pipe of 1 MiB (the most Linux grants by default)
  // hands it over in a few writes instead of dozens of 64 KiB ones. A pipe
  // the system keeps smaller works as well, only slower.
  fcntl(pipe.write.get(), F_SETPIPE_SZ, 1 << 20);
  std::vector<std::string> args = FfmpegArguments(format, pixels_, unfinished_, size_, frame_rate, x264_preset);
  args.insert(args.begin(), ffmpeg);
  // The read end feeds ffmpeg's standard input, and messages_ takes its standard error.
  ChildStreams streams{pipe.read.get(), -1, messages_.get()};
  streams.without_huge_pages = true;
  ffmpeg_ = SpawnProgram(args, streams);
  pipe_ = std::move(pipe.write);
}

VideoWriter::~VideoWriter() {
  pipe_.Reset();
  ffmpeg_.Kill();
  // Unless Finish succeeded, the partial file is removed.
  if (!finished_) RemoveUnfinished();
}

void VideoWriter::WriteFrame(const PF_EffectWorld& world) {
  converter_.Convert(world, size_, buffer_);
  WriteBytes(buffer_);
}

void VideoWriter::WritePiped(const PipedFrame& frame) {
  if (frame.size != size_) throw RenderError("a frame converted for another size of video");
  WriteBytes(frame.bytes);
}

void VideoWriter::WriteBytes(const std::vector<std::uint8_t>& bytes) {
  if (WriteAll(pipe_.get(), bytes.data(), bytes.size())) return;
  // errno still holds WriteAll's failure here; EPIPE means the reading end is gone.
  const std::string what =
      errno == EPIPE ? "stopped reading frames" : "took no frames: " + std::string(std::strerror(errno));
  pipe_.Reset();
  // The pipe is closed before the wait, so ffmpeg sees the end of its input and can exit.
  ThrowEncoderFailure(what, ffmpeg_.Wait());
}

void VideoWriter::EndInput() { pipe_.Reset(); }

void VideoWriter::Finish() {
  EndInput();
  const int status = ffmpeg_.WaitUnlessInterrupted();
  // Closing the input lets ffmpeg finish the file; only a zero exit lets it be renamed.
  if (!ExitedWithZero(status)) ThrowEncoderFailure("failed", status);
  std::error_code ec;
  std::filesystem::rename(unfinished_, output_, ec);
  if (ec) throw RenderError("cannot name the video " + minihost::ShownName(output_.string()) + ": " + ec.message());
  // Set only after the rename, so that a failed Finish still has its partial file removed by the
  // destructor.
  finished_ = true;
}

void VideoWriter::ThrowEncoderFailure(const std::string& what, int status) {
  std::string message =
      "ffmpeg " + what + " (" + WaitStatusText(status) + ") writing " + minihost::ShownName(output_.string());
  // Only the last line of ffmpeg's output is added, when there is one.
  const std::string said = LastLine(ReadAllFrom(messages_.get()));
  if (!said.empty()) message += ": " + said;
  throw RenderError(message);
}

void VideoWriter::RemoveUnfinished() {
  std::error_code ec;
  std::filesystem::remove(unfinished_, ec);
}

} // namespace ravelline_render
