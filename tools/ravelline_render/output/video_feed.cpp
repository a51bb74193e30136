#include "tools/ravelline_render/output/video_feed.h"

namespace ravelline_render {

VideoFeed::VideoFeed(std::string ffmpeg, VideoFormat format, bool frames_have_alpha, std::filesystem::path file,
                     double frame_rate, std::string x264_preset)
    : ffmpeg_(std::move(ffmpeg)),
      format_(format),
      frames_have_alpha_(frames_have_alpha),
      file_(std::move(file)),
      frame_rate_(frame_rate),
      x264_preset_(std::move(x264_preset)) {}

void VideoFeed::Add(const PF_EffectWorld& frame) {
  if (!writer_)
    writer_.emplace(ffmpeg_, format_, frames_have_alpha_, file_, frame.width, frame.height, frame_rate_, x264_preset_);
  writer_->WriteFrame(frame);
}

void VideoFeed::EndInput() {
  if (writer_) writer_->EndInput();
}

std::optional<std::filesystem::path> VideoFeed::Finish() {
  if (!writer_) return std::nullopt;
  writer_->Finish();
  return writer_->output();
}

} // namespace ravelline_render
