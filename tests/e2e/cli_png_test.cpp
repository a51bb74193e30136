// PNG frames: the host's straight pixels into files and back, and the channel over black.
#include <gtest/gtest.h>

#include <iterator>

#include "cli_tool_runner.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/png_output.h"
#include "tools/ravelline_render/output/video_output.h"

namespace {

using ravelline_render::PremultipliedChannel;

// The first argument is the colour and the second the alpha. The result is colour · alpha / 255
// rounded to nearest, so 0.502 becomes 1 rather than 0, alpha 255 leaves the colour as it is and
// alpha 0 clears it.
TEST(CliPngTest, PremultiplyingRoundsEachChannel) {
  EXPECT_EQ(PremultipliedChannel(1, 255), 1);
  EXPECT_EQ(PremultipliedChannel(255, 0), 0);
  // 255 · 128/255 = 128, 100 · 128/255 = 50.2, 1 · 128/255 = 0.502
  EXPECT_EQ(PremultipliedChannel(255, 128), 128);
  EXPECT_EQ(PremultipliedChannel(100, 128), 50);
  EXPECT_EQ(PremultipliedChannel(1, 128), 1);
}

// PNG files hold straight colour as the host does: a faint edge pixel keeps
// its colour, where a trip through premultiplied values would round it away.
TEST(CliPngTest, EveryStraightPixelSurvivesTheFileExactly) {
  ravelline_test::ScratchDir scratch;
  minihost::WorldBuffer world(256, 256, minihost::WorldFormat::kArgb8);
  const PF_EffectWorld view = world.View();
  // Row y holds alpha y, and column x holds red x, green 255 − x and blue x / 2. So every pair of
  // alpha and red from 0 to 255 appears once, including fully transparent pixels that still carry
  // colour.
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c)
      minihost::PixelRow8(view, a)[c] =
          PF_Pixel8{std::uint8_t(a), std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c / 2)};
  }
  // The frame goes out to a file and back; ReadPng returns an object whose View() gives the pixels
  // it read.
  ravelline_render::WritePng(view, scratch / "all.png");
  const auto back = ravelline_render::ReadPng(scratch / "all.png");
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      const PF_Pixel8 in = minihost::PixelRow8(view, a)[c];
      const PF_Pixel8 out = minihost::PixelRow8(back->View(), a)[c];
      // ASSERT stops at the first mismatch, so one wrong value is reported once rather than across
      // thousands of pixels.
      ASSERT_EQ(std::tie(in.alpha, in.red, in.green, in.blue), std::tie(out.alpha, out.red, out.green, out.blue))
          << "alpha " << a << " colour " << c;
    }
  }
}

// The colour type in a PNG file's header: 2 RGB, 6 RGBA.
int PngColourType(const std::filesystem::path& file) { return ravelline_test::ReadWholeFile(file).at(25); }

// A frame whose every alpha is 255 is written as colour type 2. Lowering a single pixel to 254
// makes the file colour type 6, and that alpha reads back unchanged.
TEST(CliPngTest, OpaqueFramesAreRgbFilesAndOthersKeepTheirAlpha) {
  ravelline_test::ScratchDir scratch;
  minihost::WorldBuffer world(4, 2, minihost::WorldFormat::kArgb8);
  const PF_EffectWorld view = world.View();
  for (A_long y = 0; y < 2; ++y) {
    for (A_long x = 0; x < 4; ++x) minihost::PixelRow8(view, y)[x] = PF_Pixel8{255, 9, 8, 7};
  }
  ravelline_render::WritePng(view, scratch / "opaque.png");
  minihost::PixelRow8(view, 1)[3].alpha = 254;
  ravelline_render::WritePng(view, scratch / "alpha.png");
  EXPECT_EQ(PngColourType(scratch / "opaque.png"), 2);
  EXPECT_EQ(PngColourType(scratch / "alpha.png"), 6);
  EXPECT_EQ(minihost::PixelRow8(ravelline_render::ReadPng(scratch / "alpha.png")->View(), 1)[3].alpha, 254);
  // Only the finished files are there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), std::filesystem::directory_iterator()),
            2);
}

// Red steps by 40 along x (0 to 160) and green by 80 down y (0 to 160), with blue fixed at 7, so
// neighbouring pixels differ.
TEST(CliPngTest, AWrittenFrameReadsBackPixelForPixel) {
  ravelline_test::ScratchDir scratch;
  minihost::WorldBuffer world(5, 3, minihost::WorldFormat::kArgb8);
  const PF_EffectWorld view = world.View();
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 5; ++x)
      minihost::PixelRow8(view, y)[x] = PF_Pixel8{255, std::uint8_t(40 * x), std::uint8_t(80 * y), 7};
  }
  // A fully transparent black pixel in the last corner must also come back as all zeros.
  minihost::PixelRow8(view, 2)[4] = PF_Pixel8{0, 0, 0, 0};
  const auto file = scratch / "frame.png";
  ravelline_render::WritePng(view, file);
  const auto back = ravelline_render::ReadPng(file);
  ASSERT_EQ(back->width(), 5);
  ASSERT_EQ(back->height(), 3);
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 5; ++x) {
      const PF_Pixel8 a = minihost::PixelRow8(view, y)[x];
      const PF_Pixel8 b = minihost::PixelRow8(back->View(), y)[x];
      EXPECT_EQ(std::tie(a.alpha, a.red, a.green, a.blue), std::tie(b.alpha, b.red, b.green, b.blue)) << x << "," << y;
    }
  }
  // Writing into a directory that does not exist fails with RenderError.
  EXPECT_THROW(ravelline_render::WritePng(view, scratch / "no_such_dir" / "f.png"), ravelline_render::RenderError);
}

} // namespace
