/*
 * Starts the video writer lazily from the first added frame, since the video takes that frame's
 * size. Convert may run on many threads at once: it borrows a converter and a buffer from the
 * spare pools under a mutex, converts outside it and returns the converter. Add returns the buffer
 * once the frame has gone down the pipe, so buffers circulate between Convert and Add.
 */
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

PipedFrame VideoFeed::Convert(const PF_EffectWorld& frame) {
  std::unique_ptr<FrameConverter> converter;
  PipedFrame piped;
  {
    const std::lock_guard lock(spare_mutex_);
    if (!spare_converters_.empty()) {
      converter = std::move(spare_converters_.back());
      spare_converters_.pop_back();
    }
    if (!spare_buffers_.empty()) {
      piped.bytes = std::move(spare_buffers_.back());
      spare_buffers_.pop_back();
    }
  }
  // An empty pool means a new converter, so the pool grows to the most conversions ever run at
  // once.
  if (!converter) converter = std::make_unique<FrameConverter>(PipedPixelsFor(format_, frames_have_alpha_));
  piped.size = VideoFrameSize(format_, frame.width, frame.height);
  converter->Convert(frame, piped.size, piped.bytes);
  const std::lock_guard lock(spare_mutex_);
  spare_converters_.push_back(std::move(converter));
  return piped;
}

void VideoFeed::Add(const PF_EffectWorld& frame, PipedFrame* converted) {
  if (!writer_)
    writer_.emplace(ffmpeg_, format_, frames_have_alpha_, file_, frame.width, frame.height, frame_rate_, x264_preset_);
  // A missing or wrongly sized conversion is redone by the writer itself.
  if (converted == nullptr || converted->size != writer_->size()) {
    writer_->WriteFrame(frame);
    return;
  }
  writer_->WritePiped(*converted);
  const std::lock_guard lock(spare_mutex_);
  spare_buffers_.push_back(std::move(converted->bytes));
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
