// PNG frames: straight host pixels to cairo's premultiplied words and back.
#include <gtest/gtest.h>

#include "cli_tool_runner.h"
#include "tools/ravelline_render/png_output.h"
#include "tools/ravelline_render/tool_errors.h"

namespace {

using ravelline_render::PremultipliedArgb32;
using ravelline_render::StraightPixel;

TEST(CliPngTest, PremultiplyingRoundsEachChannel) {
  EXPECT_EQ(PremultipliedArgb32(PF_Pixel8{255, 1, 2, 3}), 0xFF010203u);
  EXPECT_EQ(PremultipliedArgb32(PF_Pixel8{0, 255, 255, 255}), 0x00000000u);
  // 255 · 128/255 = 128, 100 · 128/255 = 50.2, 1 · 128/255 = 0.502
  EXPECT_EQ(PremultipliedArgb32(PF_Pixel8{128, 255, 100, 1}), 0x80803201u);
}

TEST(CliPngTest, StraightColourComesBackWithinTheRoundingOfItsAlpha) {
  for (int a = 1; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      const PF_Pixel8 in{std::uint8_t(a), std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c / 2)};
      const PF_Pixel8 out = StraightPixel(PremultipliedArgb32(in));
      // One premultiplied step is 255/a straight steps.
      const int tolerance = (255 + a - 1) / a;
      ASSERT_EQ(out.alpha, in.alpha);
      ASSERT_LE(std::abs(out.red - in.red), tolerance) << "a " << a << " c " << c;
      ASSERT_LE(std::abs(out.green - in.green), tolerance) << "a " << a << " c " << c;
      ASSERT_LE(std::abs(out.blue - in.blue), tolerance) << "a " << a << " c " << c;
    }
  }
}

TEST(CliPngTest, AWrittenFrameReadsBackPixelForPixel) {
  ravelline_test::ScratchDir scratch;
  minihost::WorldBuffer world(5, 3, minihost::WorldFormat::kArgb8);
  const PF_EffectWorld view = world.View();
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 5; ++x)
      minihost::PixelRow8(view, y)[x] = PF_Pixel8{255, std::uint8_t(40 * x), std::uint8_t(80 * y), 7};
  }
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
  EXPECT_THROW(ravelline_render::WritePng(view, scratch / "no_such_dir" / "f.png"), ravelline_render::RenderError);
}

} // namespace
