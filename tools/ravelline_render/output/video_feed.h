// The video of a render, started by its first frame (whose size it takes);
// frames come in order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "pf_world.h"
#include "tools/ravelline_render/output/video_output.h"

namespace ravelline_render {

class VideoFeed {
 public:
  VideoFeed(std::string ffmpeg, VideoFormat format, bool frames_have_alpha, std::filesystem::path file,
            double frame_rate, std::string x264_preset);

  void Add(const PF_EffectWorld& frame); // throws RenderError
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
};

} // namespace ravelline_render
