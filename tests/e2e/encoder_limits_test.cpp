// The frame sizes each video format's encoder refuses, at both sides of each
// limit, as ffmpeg was found to refuse them.
#include "tools/ravelline_render/output/encoder_limits.h"

#include <gtest/gtest.h>

namespace {

using ravelline_render::VideoFormat;
using ravelline_render::VideoFrameRefusal;
using ravelline_render::VideoSize;

TEST(EncoderLimitsTest, SizesBeyondAnEncodersLimitAreRefusedNamingTheLimit) {
  // Each expected refusal is matched as a prefix, so these hold only its fixed start. The ProRes
  // cases append the slice count the frame works out to.
  const std::string ffmpeg = "ffmpeg takes a frame only while (8 x width + 1024) x (height + 128) stays below";
  const std::string x264 = "the H.264 encoder (libx264) takes at most 16384 pixels a side";
  const std::string vp9 = "the VP9 encoder (libvpx-vp9) takes at most 16384 pixels a side";
  const std::string prores = "the ProRes 4444 encoder (prores_ks) takes at most 64842 slices";
  struct Case {
    VideoFormat format;
    VideoSize size;
    std::string refusal; // the start of it; empty: taken
  };
  // ffmpeg's bound: 16384 x 16128 gives (131072 + 1024) x 16256 = 2147352576 and is taken, while
  // 16384 x 16130 gives 2147616768 and is refused. ProRes: 16384 wide is 1024 macroblocks, 128
  // slices a row. 8096 high is 506 rows, 64768 slices, taken; 8112 is 507 rows, 64896, refused. At
  // 8288 high (518 rows), 125 slices a row give 64750 and 126 give 65268.
  const Case cases[] = {
      {VideoFormat::kMp4, {1920, 1080}, ""},
      {VideoFormat::kMp4, {16384, 16128}, ""},
      {VideoFormat::kMp4, {16384, 16130}, ffmpeg},
      {VideoFormat::kMp4, {16384, 16384}, ffmpeg},
      {VideoFormat::kMp4, {16386, 2}, x264},
      {VideoFormat::kMp4, {2, 16386}, x264},
      {VideoFormat::kWebm, {16384, 2}, ""},
      {VideoFormat::kWebm, {2, 16385}, vp9},
      {VideoFormat::kWebm, {8192, 32256}, ffmpeg},
      {VideoFormat::kGif, {32768, 2}, ""},
      {VideoFormat::kGif, {8192, 32000}, ""},
      {VideoFormat::kGif, {8192, 32256}, ffmpeg},
      {VideoFormat::kMov, {16384, 8096}, ""},
      {VideoFormat::kMov,
       {16384, 8112},
       prores + " of up to 8 x 1 macroblocks of 16 x 16 pixels, and this frame has 64896"},
      // A row of 1000 macroblocks: 125 slices of 8; of 1001: one slice more; of 1007: 125 + 3.
      {VideoFormat::kMov, {16000, 8288}, ""},
      {VideoFormat::kMov,
       {16016, 8288},
       prores + " of up to 8 x 1 macroblocks of 16 x 16 pixels, and this frame has 65268"},
      {VideoFormat::kMov, {16112, 8000}, ""},
      {VideoFormat::kMov, {32768, 2}, ""},
  };
  for (const Case& c : cases) {
    // The format is printed as its enum number, since VideoFormat has no printer.
    SCOPED_TRACE(std::to_string(int(c.format)) + ": " + std::to_string(c.size.width) + " x " +
                 std::to_string(c.size.height));
    const auto refusal = VideoFrameRefusal(c.format, c.size);
    if (c.refusal.empty()) {
      // The message after << is built only when the check fails, that is when refusal holds a
      // value, so *refusal is never read from an empty optional.
      EXPECT_FALSE(refusal) << *refusal;
    } else {
      ASSERT_TRUE(refusal);
      EXPECT_EQ(refusal->rfind(c.refusal, 0), 0u) << *refusal;
    }
  }
}

} // namespace
