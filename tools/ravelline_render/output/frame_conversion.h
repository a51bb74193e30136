// Frames into the pixels that go down the pipe to ffmpeg, made by the render
// threads as each frame is done rather than by ffmpeg after it:
//
//   rgb24    straight colour composited over black (a gif without alpha);
//   argb     the host's own pixels, alpha kept (a gif with alpha, mov, webm);
//   yuv420p  the mp4's own pixels: the frame over black in rgb24, converted by
//            ffmpeg's scaler library with the settings ffmpeg's command line
//            gives it (bicubic), so the encoder gets byte for byte what it
//            got when ffmpeg converted rgb24 itself, in half the bytes.
//
// A frame of another size than the video's is cropped or padded at its right
// and bottom (with black, or with transparency where alpha is kept) before it
// is converted.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pf_world.h"

struct SwsContext;

namespace ravelline_render {

// The size of a video's frames.
struct VideoSize {
  int width = 0;
  int height = 0;
  friend bool operator==(VideoSize, VideoSize) = default;
};

// What goes down the pipe.
enum class PipedPixels {
  kRgbOverBlack,    // rgb24: straight colour composited over black
  kStraightArgb,    // argb: the host's own pixels, alpha kept
  kYuv420OverBlack, // yuv420p: the rgb24 frame in BT.601 limited range, chroma halved both ways
};

// ffmpeg's name of the piped pixel format: "rgb24", "argb", "yuv420p".
std::string_view PipedPixelFormat(PipedPixels pixels);
// The bytes of one piped frame of `size`.
size_t PipedFrameBytes(PipedPixels pixels, VideoSize size);

// One straight channel premultiplied by its alpha, rounded: also the channel
// of the pixel over black.
inline std::uint8_t PremultipliedChannel(std::uint8_t c, std::uint8_t a) {
  return std::uint8_t((unsigned(c) * a + 127) / 255);
}

// One frame into a buffer of `size`: straight colour over black (rgb24), or
// the straight ARGB pixels themselves; cropped, or padded with black or
// transparency.
void FrameToRgb24(const PF_EffectWorld& world, VideoSize size, std::vector<std::uint8_t>& rgb);
void FrameToArgb(const PF_EffectWorld& world, VideoSize size, std::vector<std::uint8_t>& argb);

// A frame converted for the pipe: `bytes` hold `size` in the piped pixels.
struct PipedFrame {
  VideoSize size;
  std::vector<std::uint8_t> bytes;
};

struct ScalerDeleter {
  void operator()(SwsContext* scaler) const;
};

// Converts frames into one kind of piped pixels. It keeps its scratch
// buffer and its scaler (made for one size, remade for another) from frame to
// frame; one converter serves one thread at a time.
class FrameConverter {
 public:
  explicit FrameConverter(PipedPixels pixels) : pixels_(pixels) {}

  // `world` cropped or padded to `size`, into `out` (resized to the frame's
  // bytes). Throws RenderError when the scaler cannot be set up.
  void Convert(const PF_EffectWorld& world, VideoSize size, std::vector<std::uint8_t>& out);

 private:
  PipedPixels pixels_;
  std::vector<std::uint8_t> rgb_; // the frame over black, for the scaler
  std::unique_ptr<SwsContext, ScalerDeleter> scaler_;
  VideoSize scaler_size_;
};

} // namespace ravelline_render
