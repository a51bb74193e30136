// Videos of the rendered frames, written by ffmpeg: the tool starts ffmpeg
// with an argument vector (no shell), and pipes it raw RGB frames on its
// standard input.
//
// Frames are composited over black (mp4 and gif hold no alpha). Every frame
// of a video has the size of the first frame (an mp4's rounded up to even
// sides); a later frame of another size is cropped or padded with black at
// its right and bottom, as a layer's output world can grow.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pf_world.h"

namespace ravelline_render {

enum class VideoFormat { kNone, kMp4, kGif };

std::string_view VideoExtension(VideoFormat format); // "mp4", "gif"; empty for none

// The first executable file `name` in the directories of `path_list` (a
// PATH value: directories separated by ':'), or empty.
std::string FindProgram(std::string_view name, std::string_view path_list);

// The video frame size for frames of width x height.
struct VideoSize {
  int width = 0;
  int height = 0;
};
VideoSize VideoFrameSize(VideoFormat format, int width, int height);

// ffmpeg's arguments after the program name: raw rgb24 frames of `size` at
// `frame_rate` from standard input into `output` (yuv420p H.264 for mp4; a
// palette made from the frames for gif).
std::vector<std::string> FfmpegArguments(VideoFormat format, const std::filesystem::path& output, VideoSize size,
                                         double frame_rate);

// Writes one frame into an rgb24 buffer of `size`: straight colour over
// black, cropped or padded with black.
void FrameToRgb24(const PF_EffectWorld& world, VideoSize size, std::vector<std::uint8_t>& rgb);

// One running ffmpeg. Finish() waits for it and reports its failure; a writer
// destroyed before Finish() stops ffmpeg and removes the unfinished file.
// The caller ignores SIGPIPE, so a failed ffmpeg is an error, not a signal.
class VideoWriter {
 public:
  // Starts `ffmpeg`. The first frame's size fixes the video's. Throws RenderError.
  VideoWriter(const std::string& ffmpeg, VideoFormat format, std::filesystem::path output, int width, int height,
              double frame_rate);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  void WriteFrame(const PF_EffectWorld& world); // throws RenderError
  void Finish();                                // throws RenderError

  const std::filesystem::path& output() const { return output_; }

 private:
  // Closes the pipe and waits for ffmpeg; returns its wait status.
  int CloseAndWait();

  std::filesystem::path output_;
  VideoSize size_;
  pid_t pid_ = -1;
  int pipe_fd_ = -1;
  std::vector<std::uint8_t> rgb_;
};

} // namespace ravelline_render
