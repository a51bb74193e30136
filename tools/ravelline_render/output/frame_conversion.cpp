/*
 * Turns host frames into the bytes piped to ffmpeg: a straight ARGB copy, straight colour
 * premultiplied onto black as rgb24, or that rgb24 converted by libswscale into planar yuv420p.
 * FrameConverter::Convert picks the path from its piped pixels. For yuv420p it reuses its rgb24
 * scratch buffer and keeps a scaler for the last size, rebuilding it only when the size changes.
 * PipedFrameBytes gives the byte count each path fills, which is the frame size ffmpeg reads from
 * the pipe.
 */
#include "tools/ravelline_render/output/frame_conversion.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {
namespace {

// The scaler as ffmpeg's scale filter sets it up for a conversion of a
// frame of `size` from rgb24 to yuv420p on its command line: sizes, formats
// and ffmpeg's default "flags=bicubic", nothing else.
std::unique_ptr<SwsContext, ScalerDeleter> MakeScaler(VideoSize size) {
  std::unique_ptr<SwsContext, ScalerDeleter> scaler(sws_alloc_context());
  if (!scaler) throw RenderError("cannot convert frames for the video: out of memory");
  SwsContext* s = scaler.get();
  av_opt_set_int(s, "srcw", size.width, 0);
  av_opt_set_int(s, "srch", size.height, 0);
  av_opt_set_int(s, "src_format", AV_PIX_FMT_RGB24, 0);
  av_opt_set_int(s, "dstw", size.width, 0);
  av_opt_set_int(s, "dsth", size.height, 0);
  av_opt_set_int(s, "dst_format", AV_PIX_FMT_YUV420P, 0);
  av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0);
  // A size the scaler refuses fails here; the unique_ptr frees the context as the exception
  // leaves.
  if (sws_init_context(s, nullptr, nullptr) < 0)
    throw RenderError("cannot convert frames of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                      " pixels for the video");
  return scaler;
}

// Chroma sides round up: 1921 pixels wide has 961 chroma columns.
int HalfUp(int n) { return (n + 1) / 2; }

} // namespace

void ScalerDeleter::operator()(SwsContext* scaler) const { sws_freeContext(scaler); }

std::string_view PipedPixelFormat(PipedPixels pixels) {
  switch (pixels) {
  case PipedPixels::kStraightArgb:
    return "argb";
  case PipedPixels::kYuv420OverBlack:
    return "yuv420p";
  default:
    return "rgb24";
  }
}

size_t PipedFrameBytes(PipedPixels pixels, VideoSize size) {
  // Multiplied as size_t, so width x height cannot overflow int.
  const size_t pixels_count = size_t(size.width) * size_t(size.height);
  switch (pixels) {
  case PipedPixels::kStraightArgb:
    return pixels_count * 4;
  case PipedPixels::kYuv420OverBlack:
    // For 1920 x 1080: 2073600 luma bytes plus 2 x 960 x 540 chroma bytes gives 3110400, half of
    // rgb24's 6220800.
    return pixels_count + 2 * size_t(HalfUp(size.width)) * size_t(HalfUp(size.height));
  default:
    return pixels_count * 3;
  }
}

void FrameToRgb24(const PF_EffectWorld& world, VideoSize size, std::vector<std::uint8_t>& rgb) {
  const size_t row_bytes = size_t(size.width) * 3;
  rgb.resize(row_bytes * size_t(size.height));
  // Only the overlap of the world and the target size is copied; the rest of each row, and every
  // row below the world, is padded.
  const int width = std::min<int>(size.width, world.width);
  const int height = std::min<int>(size.height, world.height);
  for (int y = 0; y < size.height; ++y) {
    std::uint8_t* out = rgb.data() + size_t(y) * row_bytes;
    const int covered = y < height ? width : 0;
    if (covered > 0) {
      const PF_Pixel8* in = minihost::PixelRow8(world, y);
      for (int x = 0; x < covered; ++x, out += 3) {
        const PF_Pixel8 p = in[x];
        if (p.alpha == 255) { // most pixels of most frames: nothing to mix
          out[0] = p.red;
          out[1] = p.green;
          out[2] = p.blue;
        } else {
          // Over black a channel is its value times alpha / 255, rounded: red 200 at alpha 128
          // gives (25600 + 127) / 255 = 100.
          out[0] = PremultipliedChannel(p.red, p.alpha);
          out[1] = PremultipliedChannel(p.green, p.alpha);
          out[2] = PremultipliedChannel(p.blue, p.alpha);
        }
      }
    }
    // `out` now points past the covered pixels, so this blacks out the rest of the row; a fully
    // covered row clears zero bytes.
    std::memset(out, 0, size_t(size.width - covered) * 3);
  }
}

void FrameToArgb(const PF_EffectWorld& world, VideoSize size, std::vector<std::uint8_t>& argb) {
  static_assert(sizeof(PF_Pixel8) == 4, "a host pixel is alpha, red, green, blue bytes");
  const size_t row_bytes = size_t(size.width) * 4;
  argb.resize(row_bytes * size_t(size.height));
  const int width = std::min<int>(size.width, world.width);
  const int height = std::min<int>(size.height, world.height);
  for (int y = 0; y < size.height; ++y) {
    std::uint8_t* out = argb.data() + size_t(y) * row_bytes;
    const size_t copied = y < height ? size_t(width) * 4 : 0;
    // The host's bytes go out unchanged, and the padding is zero bytes, which is fully transparent
    // black.
    if (copied > 0) std::memcpy(out, minihost::PixelRow8(world, y), copied);
    std::memset(out + copied, 0, row_bytes - copied);
  }
}

void FrameConverter::Convert(const PF_EffectWorld& world, VideoSize size, std::vector<std::uint8_t>& out) {
  // ARGB and rgb24 are written straight into `out`; only yuv420p goes through rgb_ and the scaler
  // below.
  switch (pixels_) {
  case PipedPixels::kStraightArgb:
    FrameToArgb(world, size, out);
    return;
  case PipedPixels::kRgbOverBlack:
    FrameToRgb24(world, size, out);
    return;
  case PipedPixels::kYuv420OverBlack:
    break;
  }
  FrameToRgb24(world, size, rgb_);
  // The scaler is made on the first yuv420p frame and remade whenever the size differs, since a
  // context is set up for a single size.
  if (!scaler_ || scaler_size_ != size) {
    scaler_ = MakeScaler(size);
    scaler_size_ = size;
  }
  out.resize(PipedFrameBytes(pixels_, size));
  const int chroma_width = HalfUp(size.width);
  const size_t luma_bytes = size_t(size.width) * size_t(size.height);
  const size_t chroma_bytes = size_t(chroma_width) * size_t(HalfUp(size.height));
  const std::uint8_t* const source[] = {rgb_.data()};
  const int source_strides[] = {size.width * 3};
  // Y, U and V lie back to back in `out`, in the sizes PipedFrameBytes counts, which is the layout
  // of a raw yuv420p frame.
  std::uint8_t* const planes[] = {out.data(), out.data() + luma_bytes, out.data() + luma_bytes + chroma_bytes};
  const int plane_strides[] = {size.width, chroma_width, chroma_width};
  // The whole frame is converted as a single slice, rows 0 to height.
  sws_scale(scaler_.get(), source, source_strides, 0, size.height, planes, plane_strides);
}

} // namespace ravelline_render
