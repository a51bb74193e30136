// Videos of the rendered frames, written by ffmpeg: the tool starts ffmpeg
// with an argument vector (no shell) and pipes it raw frames on its standard
// input.
//
//   mp4   H.264 in yuv420p, frames composited over black (yuv420p down the
//         pipe, converted as ffmpeg would: tools/ravelline_render/output/frame_conversion.h);
//   gif   a palette made from the frames; frames that carry alpha keep binary
//         transparency (straight ARGB down the pipe), others go over black;
//   mov   ProRes 4444 with alpha (yuva444p10le), straight ARGB down the pipe;
//   webm  VP9 with alpha (yuva420p), straight ARGB down the pipe.
//
// Every frame of a video has the size of the first frame (an mp4's rounded up
// to even sides); a later frame of another size is cropped or padded at its
// right and bottom (with black, or with transparency where alpha is kept),
// as a layer's output world can grow.
//
// ffmpeg writes a temporary file beside the video, renamed to the video's
// name only when ffmpeg has finished without error: a video under its final
// name is always whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pf_world.h"
#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/unique_fd.h"
#include "tools/ravelline_render/output/frame_conversion.h"

namespace ravelline_render {

enum class VideoFormat { kNone, kMp4, kGif, kMov, kWebm };

// "mp4", "gif", "mov", "webm" (the file extension and the option's value);
// empty for none.
std::string_view VideoExtension(VideoFormat format);
// The format an option value names, or nullopt ("none" is kNone).
std::optional<VideoFormat> VideoFormatNamed(std::string_view name);
// The ffmpeg encoder a format needs: "libx264", "gif", "prores_ks", "libvpx-vp9".
std::string_view VideoEncoder(VideoFormat format);

// The video frame size for frames of width x height.
VideoSize VideoFrameSize(VideoFormat format, int width, int height);

// What goes down the pipe: mov and webm keep alpha always, gif when the
// frames carry it (`frames_have_alpha`), mp4 never; an mp4's frames go in the
// encoder's own yuv420p.
PipedPixels PipedPixelsFor(VideoFormat format, bool frames_have_alpha);

// x264's presets, fastest first: how much time the mp4 encoder spends for a
// smaller file at the same quality. The tool's default is "medium".
inline constexpr std::string_view kX264Presets[] = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                                    "medium",    "slow",      "slower",   "veryslow"};
inline constexpr std::string_view kDefaultX264Preset = "medium";
bool IsX264Preset(std::string_view name);

// ffmpeg's arguments after the program name: raw frames of `size` at
// `frame_rate` from standard input, encoded for `format` into `output`
// (named through the file protocol, muxer given, so the name can be
// anything); an mp4 with x264's `x264_preset`.
std::vector<std::string> FfmpegArguments(VideoFormat format, PipedPixels pixels, const std::filesystem::path& output,
                                         VideoSize size, double frame_rate,
                                         std::string_view x264_preset = kDefaultX264Preset);

// One running ffmpeg. Finish() waits for it, reports its failure, and gives
// the video its name. A writer destroyed before Finish() stops ffmpeg and
// removes the unfinished file. The caller ignores SIGPIPE, so an ffmpeg that
// stops early is an error, not a signal.
class VideoWriter {
 public:
  // Starts `ffmpeg`. The first frame's size (width x height) fixes the
  // video's. Throws RenderError.
  VideoWriter(const std::string& ffmpeg, VideoFormat format, bool frames_have_alpha, std::filesystem::path output,
              int width, int height, double frame_rate, std::string_view x264_preset);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // A frame converted here, or one converted already for the video's size.
  void WriteFrame(const PF_EffectWorld& world); // throws RenderError
  void WritePiped(const PipedFrame& frame);     // throws RenderError

  // The size of the video's frames, and what goes down the pipe.
  VideoSize size() const { return size_; }
  PipedPixels pixels() const { return pixels_; }
  // Closes ffmpeg's input: it encodes what it holds while the caller goes
  // on; Finish() waits for it.
  void EndInput();
  void Finish(); // throws RenderError

  const std::filesystem::path& output() const { return output_; }

 private:
  // Throws the failure of the ended ffmpeg (`status`) with its own last line.
  [[noreturn]] void ThrowEncoderFailure(const std::string& what, int status);
  void WriteBytes(const std::vector<std::uint8_t>& bytes);
  void RemoveUnfinished();

  std::filesystem::path output_;
  std::filesystem::path unfinished_; // where ffmpeg writes until it is done
  VideoSize size_;
  PipedPixels pixels_;
  ChildProcess ffmpeg_;
  UniqueFd pipe_;
  UniqueFd messages_; // ffmpeg's standard error
  FrameConverter converter_;
  std::vector<std::uint8_t> buffer_;
  bool finished_ = false; // the video has its name
};

} // namespace ravelline_render
