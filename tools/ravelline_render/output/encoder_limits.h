// The largest frames ffmpeg takes for each video format, so that a frame size
// the encoder would refuse is refused before the render, not after minutes of
// it. Found by piping raw frames to ffmpeg 5.1 (Debian 12) with the tool's own
// arguments (video_output.h):
//
//   every format  ffmpeg's check of an image's size, on the raw input:
//                 (8 x width + 1024) x (height + 128) < 2^31 - 1
//                 (16384 x 16128 passes, 16384 x 16130 fails)
//   mp4           libx264: at most 16384 pixels a side
//   webm          libvpx-vp9: at most 16384 pixels a side
//   mov           prores_ks, ProRes 4444 with 16-bit alpha: at most 64842
//                 slices a frame, a slice being up to 8 macroblocks of
//                 16 x 16 pixels in a row (16384 x 8096 passes, 16384 x 8112
//                 fails: its size estimate overflows)
//   gif           up to 65535 pixels a side, more than a frame can have
#pragma once

#include <optional>
#include <string>

#include "tools/ravelline_render/output/video_output.h"

namespace ravelline_render {

// Why `format`'s encoder refuses frames of `size` (the size piped to ffmpeg,
// VideoFrameSize): "the H.264 encoder (libx264) takes at most 16384 pixels a
// side". Nullopt for a size it takes.
std::optional<std::string> VideoFrameRefusal(VideoFormat format, VideoSize size);

} // namespace ravelline_render
