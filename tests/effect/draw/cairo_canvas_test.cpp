/*
 * These tests cover how the cairo canvas becomes host pixels. Cairo's premultiplied ARGB32 words
 * are converted to straight-alpha 8-bit and float pixels, and the row callbacks walk a canvas
 * image by its stride, writing one row of the host's world. CopyRowFor picks the callback by pixel
 * format. The Cairo wrapper marks itself invalid on bad sizes or a failed surface, and writes the
 * reason into out_data's return message.
 */
#include "draw/cairo_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effect/render/padded_world.h"

namespace ravelline {
namespace {

using ravelline_test::Channels;
using ravelline_test::ChannelsOf;
using ravelline_test::PaddedWorld;

// The word has alpha in the top byte, then red, green and blue, as cairo's ARGB32 holds a pixel in
// a native 32-bit word.
uint32_t Word(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

struct Unpremultiply8Case {
  uint32_t word;
  // Channels are in PF_Pixel order: alpha, red, green, blue.
  Channels expected; // the pixel starts as {10, 20, 30, 40}
};

class UnpremultiplyTo8Test : public ::testing::TestWithParam<Unpremultiply8Case> {};

TEST_P(UnpremultiplyTo8Test, GivesStraightColour) {
  PF_Pixel pixel{10, 20, 30, 40};
  UnpremultiplyTo8(GetParam().word, pixel);
  EXPECT_EQ(ChannelsOf(pixel), GetParam().expected);
}

// Each colour becomes channel × 255 / alpha, rounded down. For Word(3, 1, 3, 2) that gives 1×255/3
// = 85, 3×255/3 = 255 and 2×255/3 = 170.
INSTANTIATE_TEST_SUITE_P(Words, UnpremultiplyTo8Test,
                         ::testing::Values(
                             // transparent: alpha written, colour bytes kept
                             Unpremultiply8Case{Word(0, 0, 0, 0), {0, 20, 30, 40}},
                             // 64 x 255 / 128 = 127.5 is cut to 127
                             Unpremultiply8Case{Word(128, 64, 128, 0), {128, 127, 255, 0}},
                             Unpremultiply8Case{Word(3, 1, 3, 2), {3, 85, 255, 170}},
                             Unpremultiply8Case{Word(255, 255, 1, 0), {255, 255, 1, 0}},
                             // a channel above its alpha (cairo never makes one) is clipped
                             Unpremultiply8Case{Word(10, 200, 11, 255), {10, 255, 255, 255}}));

// Float channels are the colour divided by alpha, and alpha divided by 255. Blue 51 at alpha 255
// gives 0.2, and red 64 at alpha 128 gives 0.5.
TEST(UnpremultiplyToFloatTest, ScalesToTheUnitRange) {
  PF_PixelFloat pixel{9, 9, 9, 9};
  UnpremultiplyToFloat(Word(255, 255, 0, 51), pixel);
  EXPECT_FLOAT_EQ(pixel.alpha, 1.0f);
  EXPECT_FLOAT_EQ(pixel.red, 1.0f);
  EXPECT_FLOAT_EQ(pixel.green, 0.0f);
  EXPECT_FLOAT_EQ(pixel.blue, 0.2f);

  UnpremultiplyToFloat(Word(128, 64, 0, 128), pixel);
  EXPECT_FLOAT_EQ(pixel.alpha, 128 / 255.0f);
  EXPECT_FLOAT_EQ(pixel.red, 0.5f);
  EXPECT_FLOAT_EQ(pixel.blue, 1.0f);
}

// Unlike the 8-bit path, a zero-alpha word leaves even alpha untouched.
TEST(UnpremultiplyToFloatTest, TransparentWordWritesNothing) {
  PF_PixelFloat pixel{0.1f, 0.2f, 0.3f, 0.4f};
  UnpremultiplyToFloat(Word(0, 0, 0, 0), pixel);
  EXPECT_FLOAT_EQ(pixel.alpha, 0.1f);
  EXPECT_FLOAT_EQ(pixel.red, 0.2f);
  EXPECT_FLOAT_EQ(pixel.green, 0.3f);
  EXPECT_FLOAT_EQ(pixel.blue, 0.4f);
}

// A canvas image of 3 x 2 words with padded rows, as cairo lays it out.
struct CanvasImage {
  // Rows are five words apart but three wide, so a copy that stepped by width instead of stride
  // would read row 1 from the wrong words.
  static constexpr A_long kStride = 5 * 4;
  std::vector<uint32_t> words = std::vector<uint32_t>(5 * 2, 0);
  void Set(A_long x, A_long y, uint32_t word) { words[y * 5 + x] = word; }
  const A_u_char* pixels() const { return reinterpret_cast<const A_u_char*>(words.data()); }
};

TEST(CopyRow8Test, ConvertsOneRowAndLeavesRowPaddingAlone) {
  CanvasImage canvas;
  canvas.Set(0, 1, Word(255, 255, 0, 0));
  canvas.Set(2, 1, Word(128, 64, 128, 0));
  canvas.Set(0, 0, Word(255, 1, 2, 3));
  PaddedWorld world(3, 2);
  world.Fill8(PF_Pixel{10, 20, 30, 40});
  std::memset(world.Padding(1), 0xAB, 12);
  // The refcon carries the destination world, the canvas bytes and the canvas stride.
  CopyRefcon refcon{&world.world, canvas.pixels(), CanvasImage::kStride};

  EXPECT_EQ(CopyRow8(&refcon, 0, 1, 2), A_Err_NONE);

  EXPECT_EQ(ChannelsOf(world.Pixel8(0, 1)), (Channels{255, 255, 0, 0}));
  EXPECT_EQ(ChannelsOf(world.Pixel8(1, 1)), (Channels{0, 20, 30, 40}));
  EXPECT_EQ(ChannelsOf(world.Pixel8(2, 1)), (Channels{128, 127, 255, 0}));
  // Only row 1 is converted: row 0 keeps its fill, and the 12 bytes after row 1 keep 0xAB.
  EXPECT_EQ(ChannelsOf(world.Pixel8(0, 0)), (Channels{10, 20, 30, 40})); // another row
  for (int i = 0; i < 12; ++i) EXPECT_EQ(world.Padding(1)[i], 0xAB);
}

TEST(CopyRowFloatTest, ConvertsOneRowOfFloatPixels) {
  CanvasImage canvas;
  canvas.Set(1, 0, Word(255, 255, 0, 51));
  PaddedWorld world(3, 2, sizeof(PF_PixelFloat), 16);
  world.PixelFloat(0, 0) = PF_PixelFloat{0.5f, 0.5f, 0.5f, 0.5f};
  CopyRefcon refcon{&world.world, canvas.pixels(), CanvasImage::kStride};

  EXPECT_EQ(CopyRowFloat(&refcon, 0, 0, 2), A_Err_NONE);

  EXPECT_FLOAT_EQ(world.PixelFloat(0, 0).alpha, 0.5f); // transparent word: pixel kept
  EXPECT_FLOAT_EQ(world.PixelFloat(1, 0).alpha, 1.0f);
  EXPECT_FLOAT_EQ(world.PixelFloat(1, 0).red, 1.0f);
  EXPECT_FLOAT_EQ(world.PixelFloat(1, 0).blue, 0.2f);
}

// Only 8-bit and 32-bit float formats get a callback. On success the message is left as it was, so
// it stays null here. 16bpc and invalid formats give null, each with its own message.
TEST(CopyRowForTest, ChoosesTheConversionByFormat) {
  const char* message = nullptr;
  EXPECT_EQ(CopyRowFor(PF_PixelFormat_ARGB32, &message), &CopyRow8);
  EXPECT_EQ(CopyRowFor(PF_PixelFormat_ARGB128, &message), &CopyRowFloat);
  EXPECT_EQ(message, nullptr);
  EXPECT_EQ(CopyRowFor(PF_PixelFormat_ARGB64, &message), nullptr);
  EXPECT_STREQ(message, "Error: Cairo Copy passed bad PF_PixelFormat (16bpc)");
  EXPECT_EQ(CopyRowFor(PF_PixelFormat_INVALID, &message), nullptr);
  EXPECT_STREQ(message, "Error: Cairo Copy passed bad PF_PixelFormat");
}

// A new surface starts cleared to zero, and a valid canvas writes no message.
TEST(CairoTest, OnePixelCanvasIsValidAndTransparent) {
  PF_InData in_data{};
  PF_OutData out_data{};
  Cairo canvas(1, 1, &in_data, &out_data);
  ASSERT_TRUE(canvas.valid());
  EXPECT_EQ(canvas.status(), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(canvas.pixel_format(), PF_PixelFormat_ARGB32);
  cairo_surface_flush(canvas.surface());
  uint32_t word = 0xFFFFFFFF;
  std::memcpy(&word, cairo_image_surface_get_data(canvas.surface()), sizeof(word));
  EXPECT_EQ(word, 0u);
  EXPECT_STREQ(out_data.return_msg, "");
}

// Painting without setting a source fills with opaque white, so the context starts with that
// source.
TEST(CairoTest, StartsWithOpaqueWhiteAsSource) {
  PF_InData in_data{};
  PF_OutData out_data{};
  Cairo canvas(2, 2, &in_data, &out_data);
  ASSERT_TRUE(canvas.valid());
  cairo_paint(canvas.context());
  cairo_surface_flush(canvas.surface());
  uint32_t word = 0;
  std::memcpy(&word, cairo_image_surface_get_data(canvas.surface()), sizeof(word));
  EXPECT_EQ(word, 0xFFFFFFFFu);
}

TEST(CairoTest, InvalidArgumentsLeaveItInvalidWithAMessage) {
  struct Case {
    A_long width, height;
    bool with_in_data;
    const char* message;
  };
  // A zero or negative size, or a missing in_data, leaves no context and writes both given sizes
  // into the message.
  for (const Case& c : {Case{0, 5, true, "Ravelline err: Cairo Class passed invalid args: 0, 5"},
                        Case{4, -2, true, "Ravelline err: Cairo Class passed invalid args: 4, -2"},
                        Case{3, 3, false, "Ravelline err: Cairo Class passed invalid args: 3, 3"}}) {
    PF_InData in_data{};
    PF_OutData out_data{};
    Cairo canvas(c.width, c.height, c.with_in_data ? &in_data : nullptr, &out_data);
    EXPECT_FALSE(canvas.valid());
    EXPECT_EQ(canvas.context(), nullptr);
    EXPECT_STREQ(out_data.return_msg, c.message);
  }
  Cairo quiet(0, 0, nullptr, nullptr); // no out_data: nothing to write, nothing to crash
  EXPECT_FALSE(quiet.valid());
}

TEST(CairoTest, ContextInErrorMakesItInvalid) {
  PF_InData in_data{};
  PF_OutData out_data{};
  // Here the sizes pass the wrapper's own check but cairo fails to make the surface, so the
  // message names the surface rather than the arguments.
  Cairo canvas(40000, 40000, &in_data, &out_data); // beyond cairo's image size limit
  EXPECT_FALSE(canvas.valid());
  EXPECT_STREQ(out_data.return_msg, "Ravelline err: Cairo Class couldn't create cairo_surface");
}

} // namespace
} // namespace ravelline
