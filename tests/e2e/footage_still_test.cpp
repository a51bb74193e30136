// Still images of image layers: PNG and JPEG files into host worlds.
#include <gtest/gtest.h>

#include "footage_fixtures.h"
#include "tools/ravelline_render/footage/footage.h"
#include "tools/ravelline_render/footage/image_format.h"

namespace {

using ravelline_render::FootageForm;
using ravelline_render::FootageKind;
using ravelline_render::FootageOptions;
using ravelline_render::ImageFormat;
using ravelline_render::InspectFootage;
using ravelline_render::OpenFootage;
using ravelline_test::AllPixelsNear;
using ravelline_test::Argb;
using ravelline_test::PixelAt;
using ravelline_test::ScratchDir;

TEST(FootageStillTest, FormatIsToldByTheFirstBytes) {
  const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0};
  const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
  const unsigned char text[] = {'<', 's', 'v', 'g', '>', ' ', ' ', ' '};
  EXPECT_EQ(ravelline_render::ImageFormatOf(png, sizeof(png)), ImageFormat::kPng);
  EXPECT_EQ(ravelline_render::ImageFormatOf(png, 7), ImageFormat::kUnknown); // cut short
  EXPECT_EQ(ravelline_render::ImageFormatOf(jpeg, sizeof(jpeg)), ImageFormat::kJpeg);
  EXPECT_EQ(ravelline_render::ImageFormatOf(jpeg, 2), ImageFormat::kUnknown);
  EXPECT_EQ(ravelline_render::ImageFormatOf(text, sizeof(text)), ImageFormat::kUnknown);
}

// Pixels written through the tool's PNG writer come back exactly, partly
// transparent ones with their straight colour; the same frame at every time.
TEST(FootageStillTest, PngPixelsComeBackExactlyAtEveryTime) {
  ScratchDir scratch;
  minihost::WorldBuffer world(3, 2, minihost::WorldFormat::kArgb8);
  const PF_Pixel8 pixels[2][3] = {{{255, 255, 0, 0}, {255, 0, 255, 0}, {255, 0, 0, 255}},
                                  {{0, 0, 0, 0}, {128, 200, 100, 50}, {1, 255, 255, 255}}};
  for (A_long y = 0; y < 2; ++y) {
    for (A_long x = 0; x < 3; ++x) minihost::PixelRow8(world.View(), y)[x] = pixels[y][x];
  }
  ravelline_render::WritePng(world.View(), scratch / "pixels.png");

  const auto source = OpenFootage((scratch / "pixels.png").string(), FootageKind::kImage, {});
  ASSERT_EQ(source->width(), 3);
  ASSERT_EQ(source->height(), 2);
  const auto frame = source->FrameAt(0.0);
  for (A_long y = 0; y < 2; ++y) {
    for (A_long x = 0; x < 3; ++x) {
      const PF_Pixel8 in = pixels[y][x];
      const PF_Pixel8 out = PixelAt(*frame, x, y);
      EXPECT_EQ(std::tie(in.alpha, in.red, in.green, in.blue), std::tie(out.alpha, out.red, out.green, out.blue))
          << "pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(source->FrameAt(-5.0), frame);
  EXPECT_EQ(source->FrameAt(1e6), frame);

  const auto info = InspectFootage((scratch / "pixels.png").string(), FootageKind::kImage, {});
  EXPECT_EQ(info.form, FootageForm::kStill);
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 2);
  EXPECT_TRUE(info.has_alpha);
  EXPECT_EQ(info.frame_count, 1);
}

TEST(FootageStillTest, AnOpaquePngGetsFullAlpha) {
  ScratchDir scratch;
  const auto file = ravelline_test::WriteSolidPng(scratch / "opaque.png", 5, 4, Argb{255, 10, 20, 30});
  EXPECT_FALSE(InspectFootage(file.string(), FootageKind::kImage, {}).has_alpha); // written as RGB
  const auto frame = OpenFootage(file.string(), FootageKind::kImage, {})->FrameAt(0.0);
  EXPECT_TRUE(AllPixelsNear(*frame, Argb{255, 10, 20, 30}, 0));
}

// Grey, palette and 16-bit PNG files, made by ffmpeg from one colour, come as
// 8-bit straight colour. A 16-bit file holds sRGB values: 0x3333 is 0x33, not
// the 0x7C it would be as linear light. ffmpeg widens 0x33 to 0x3306 and a
// half alpha to 0x7F or 0x7F7C, hence a level of tolerance.
TEST(FootageStillTest, GreyPaletteAndSixteenBitPngsAreConverted) {
  SKIP_WITHOUT_FFMPEG();
  const char kPalette[] = "split[a][b];[a]palettegen[p];[b][p]paletteuse";
  struct Case {
    const char* name;
    const char* colour; // ffmpeg's colour syntax
    std::vector<std::string> encoding;
    Argb expected;
    bool has_alpha;
  };
  const Case cases[] = {
      {"grey", "0x808080", {"-pix_fmt", "gray"}, {255, 128, 128, 128}, false},
      {"grey_alpha", "0x808080@0.5", {"-pix_fmt", "ya8"}, {128, 128, 128, 128}, true},
      {"grey16", "0x808080", {"-pix_fmt", "gray16be"}, {255, 128, 128, 128}, false},
      {"grey16_alpha", "0x808080@0.5", {"-pix_fmt", "ya16be"}, {128, 128, 128, 128}, true},
      // ffmpeg gives every palette a tRNS chunk, here all opaque: alpha as a file says it.
      {"palette", "0x336699", {"-vf", kPalette}, {255, 0x33, 0x66, 0x99}, true},
      {"rgb16", "0x336699", {"-pix_fmt", "rgb48be"}, {255, 0x33, 0x66, 0x99}, false},
      {"rgba16", "0x336699@0.5", {"-pix_fmt", "rgba64be"}, {128, 0x33, 0x66, 0x99}, true},
  };
  ScratchDir scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = scratch / (std::string(c.name) + ".png");
    std::vector<std::string> args{"-f", "lavfi", "-i",
                                  std::string("color=c=") + c.colour + ":s=8x4:d=0.04,format=rgba"};
    args.insert(args.end(), c.encoding.begin(), c.encoding.end());
    args.push_back(file.string());
    ASSERT_TRUE(ravelline_test::RunFfmpeg(args));
    EXPECT_EQ(InspectFootage(file.string(), FootageKind::kImage, {}).has_alpha, c.has_alpha);
    const auto source = OpenFootage(file.string(), FootageKind::kImage, {});
    ASSERT_EQ(source->width(), 8);
    ASSERT_EQ(source->height(), 4);
    EXPECT_TRUE(AllPixelsNear(*source->FrameAt(0.0), c.expected, 1));
  }
}

// A palette entry made transparent (tRNS) is alpha 0.
TEST(FootageStillTest, ATransparentPaletteEntryIsAlpha) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  const auto file = scratch / "clear.png";
  ASSERT_TRUE(ravelline_test::RunFfmpeg(
      {"-f", "lavfi", "-i", "color=c=0x336699@0:s=8x4:d=0.04,format=rgba", "-vf",
       "split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128", file.string()}));
  ASSERT_EQ(ravelline_test::ReadWholeFile(file).at(25), 3); // a palette image
  EXPECT_TRUE(InspectFootage(file.string(), FootageKind::kImage, {}).has_alpha);
  const auto frame = OpenFootage(file.string(), FootageKind::kImage, {})->FrameAt(0.0);
  EXPECT_EQ(PixelAt(*frame, 0, 0).alpha, 0);
  EXPECT_EQ(PixelAt(*frame, 7, 3).alpha, 0);
}

// JPEG is lossy: a flat colour comes back within a few levels, grey as grey,
// and always opaque.
TEST(FootageStillTest, JpegColourAndGreyComeBackWithinTolerance) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  ASSERT_TRUE(ravelline_test::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x3366cc:s=32x16", "-frames:v", "1", "-q:v", "2",
                                         (scratch / "colour.jpg").string()}));
  ASSERT_TRUE(ravelline_test::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x808080:s=32x16", "-frames:v", "1", "-pix_fmt",
                                         "gray", "-f", "mjpeg", (scratch / "grey.jpg").string()}));
  const auto colour = OpenFootage((scratch / "colour.jpg").string(), FootageKind::kImage, {});
  ASSERT_EQ(colour->width(), 32);
  ASSERT_EQ(colour->height(), 16);
  EXPECT_TRUE(AllPixelsNear(*colour->FrameAt(0.0), Argb{255, 0x33, 0x66, 0xcc}, 6));
  const auto grey = OpenFootage((scratch / "grey.jpg").string(), FootageKind::kImage, {});
  EXPECT_TRUE(AllPixelsNear(*grey->FrameAt(0.0), Argb{255, 128, 128, 128}, 3));
  EXPECT_FALSE(InspectFootage((scratch / "grey.jpg").string(), FootageKind::kImage, {}).has_alpha);
}

// A file's name does not decide how it is read.
TEST(FootageStillTest, AFileIsReadByItsContentWhateverItsName) {
  SKIP_WITHOUT_FFMPEG();
  ScratchDir scratch;
  ravelline_test::WriteSolidPng(scratch / "really_png.jpg", 2, 2, Argb{255, 1, 2, 3});
  ASSERT_TRUE(ravelline_test::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0xcc3366:s=16x16", "-frames:v", "1", "-f",
                                         "mjpeg", (scratch / "really_jpeg.png").string()}));
  EXPECT_TRUE(AllPixelsNear(*OpenFootage((scratch / "really_png.jpg").string(), FootageKind::kImage, {})->FrameAt(0.0),
                            {255, 1, 2, 3}, 0));
  EXPECT_TRUE(AllPixelsNear(*OpenFootage((scratch / "really_jpeg.png").string(), FootageKind::kImage, {})->FrameAt(0.0),
                            {255, 0xcc, 0x33, 0x66}, 6));
}

// A still whose name has a % is that file, not a pattern.
TEST(FootageStillTest, AnExistingFileWithAPercentSignIsAStill) {
  ScratchDir scratch;
  const auto file = ravelline_test::WriteSolidPng(scratch / "50%_grey.png", 2, 2, Argb{255, 128, 128, 128});
  const auto info = InspectFootage(file.string(), FootageKind::kImage, FootageOptions{});
  EXPECT_EQ(info.form, FootageForm::kStill);
  EXPECT_TRUE(
      AllPixelsNear(*OpenFootage(file.string(), FootageKind::kImage, {})->FrameAt(0.0), {255, 128, 128, 128}, 0));
}

} // namespace
