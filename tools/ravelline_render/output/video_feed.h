// The video of a render, started by its first frame (whose size it takes);
// frames come in order. The render threads may convert each frame for the
// pipe as it is done (Convert), so that the frames in order only go down it.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pf_world.h"
#include "tools/ravelline_render/output/video_output.h"

namespace ravelline_render {

class VideoFeed {
 public:
  VideoFeed(std::string ffmpeg, VideoFormat format, bool frames_have_alpha, std::filesystem::path file,
            double frame_rate, std::string x264_preset);

  // `frame` converted for the pipe at the video size of its own size, on any
  // thread, several at once. Throws RenderError.
  PipedFrame Convert(const PF_EffectWorld& frame);
  // The next frame; `converted`, when given, is what Convert made of it, and
  // goes down the pipe as it is when the video has its size (its buffer is
  // kept for a later Convert).
  void Add(const PF_EffectWorld& frame, PipedFrame* converted = nullptr); // throws RenderError
  // No more frames: ffmpeg finishes the video while the caller goes on.
  void EndInput();
  // Waits for ffmpeg and gives the video its name; nullopt when no frame came.
  std::optional<std::filesystem::path> Finish(); // throws RenderError

 private:
  std::string ffmpeg_;
  VideoFormat format_;
  bool frames_have_alpha_;
  std::filesystem::path file_;
  double frame_rate_;
  std::string x264_preset_;
  std::optional<VideoWriter> writer_;
  // Converters and frame buffers not in use, for Convert.
  std::mutex spare_mutex_;
  std::vector<std::unique_ptr<FrameConverter>> spare_converters_;
  std::vector<std::vector<std::uint8_t>> spare_buffers_;
};

} // namespace ravelline_render
