/*
 * Checks a frame size against ffmpeg's general size check on raw input, then against the limit of
 * the encoder each video format uses, and returns the first refusal text. The general check comes
 * first, so it is the one reported for any format.
 */
#include "tools/ravelline_render/output/encoder_limits.h"

#include <bit>
#include <cstdint>

namespace ravelline_render {
namespace {

constexpr std::int64_t kImageSizeBound = std::int64_t(1) << 31;
constexpr int kX264MaxSide = 16384;
constexpr int kVp9MaxSide = 16384;
constexpr std::int64_t kProResMaxSlices = 64842;
constexpr int kProResMacroblocksPerSlice = 8;

// The slices prores_ks cuts a frame into: each row of 16-pixel macroblocks
// into slices of 8, and the rest of the row into slices of 4, 2 and 1.
std::int64_t ProResSlices(VideoSize size) {
  // Sides are rounded up to whole 16-pixel macroblocks: 1920 x 1080 gives 120 across and 68 down.
  const std::int64_t across = (std::int64_t(size.width) + 15) / 16;
  const std::int64_t down = (std::int64_t(size.height) + 15) / 16;
  // The remainder's set bits count its slices of 4, 2 and 1. For 1000 pixels wide, 63 across makes
  // 7 slices of 8 plus popcount(7) = 3, so 10 a row.
  const std::int64_t per_row =
      across / kProResMacroblocksPerSlice + std::popcount(std::uint64_t(across % kProResMacroblocksPerSlice));
  return per_row * down;
}

std::optional<std::string> SideLimit(VideoSize size, int most, const std::string& encoder) {
  if (size.width <= most && size.height <= most) return std::nullopt;
  return encoder + " takes at most " + std::to_string(most) + " pixels a side";
}

} // namespace

std::optional<std::string> VideoFrameRefusal(VideoFormat format, VideoSize size) {
  // 64-bit products, so that large sizes cannot overflow. 16384 x 16130 gives 132096 x 16258 =
  // 2147616768, which is refused; 16384 x 16128 gives 2147352576, which passes.
  if ((8 * std::int64_t(size.width) + 1024) * (std::int64_t(size.height) + 128) >= kImageSizeBound - 1)
    return "ffmpeg takes a frame only while (8 x width + 1024) x (height + 128) stays below 2147483647";
  switch (format) {
  case VideoFormat::kMp4:
    return SideLimit(size, kX264MaxSide, "the H.264 encoder (libx264)");
  case VideoFormat::kWebm:
    return SideLimit(size, kVp9MaxSide, "the VP9 encoder (libvpx-vp9)");
  case VideoFormat::kMov:
    if (const std::int64_t slices = ProResSlices(size); slices > kProResMaxSlices)
      return "the ProRes 4444 encoder (prores_ks) takes at most " + std::to_string(kProResMaxSlices) +
             " slices of up to 8 x 1 macroblocks of 16 x 16 pixels, and this frame has " + std::to_string(slices);
    return std::nullopt;
  // gif and any other format: no limit checked here.
  default:
    return std::nullopt;
  }
}

} // namespace ravelline_render
