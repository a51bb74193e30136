/*
 * Reads PNG files through libpng's simplified interface held in a PngImage. BeginRead reads the
 * header and reports size and alpha; DecodePng then asks for the host's ARGB layout and finishes
 * the read straight into a new world buffer, so both entry points share one header path and one
 * size check.
 */
#include "tools/ravelline_render/footage/png_decoder.h"

#include <string>

#include "tools/ravelline_render/base/png_image.h"
#include "tools/ravelline_render/footage/footage_source_error.h"

namespace ravelline_render {
namespace {

[[noreturn]] void ThrowDamaged(const PngImage& png) {
  throw FootageSourceError(std::string("a damaged PNG file: ") + png.image.message);
}

ImageHeader BeginRead(PngImage& png, std::FILE* file) {
  // libpng returns 0 on failure and leaves its reason in image.message, which ThrowDamaged quotes.
  if (png_image_begin_read_from_stdio(&png.image, file) == 0) ThrowDamaged(png);
  ImageHeader header;
  header.format = ImageFormat::kPng;
  header.width = A_long(png.image.width);
  header.height = A_long(png.image.height);
  // Taken from the file's own format before DecodePng replaces it with the output layout.
  header.has_alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  if (!minihost::WorldSizeAllowed(header.width, header.height))
    throw FootageSourceError("the image is too large (" + std::to_string(png.image.width) + "x" +
                             std::to_string(png.image.height) + " pixels)");
  return header;
}

} // namespace

ImageHeader ReadPngHeader(std::FILE* file) {
  PngImage png;
  return BeginRead(png, file);
}

std::unique_ptr<minihost::WorldBuffer> DecodePng(std::FILE* file) {
  static_assert(sizeof(PF_Pixel8) == 4, "a host pixel is alpha, red, green, blue bytes");
  PngImage png;
  const ImageHeader header = BeginRead(png, file);
  // Allocated at the header's size, already checked, before any pixels are read into it.
  auto world = std::make_unique<minihost::WorldBuffer>(header.width, header.height, minihost::WorldFormat::kArgb8);
  png.image.format = PNG_FORMAT_ARGB;           // the host's byte order, 8 bits a channel, straight colour
  png.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB; // 16-bit channels hold sRGB values, not linear light
  // The row stride counts components, which are bytes at 8 bits.
  if (png_image_finish_read(&png.image, nullptr, world->data(), png_int_32(world->rowbytes()), nullptr) == 0)
    ThrowDamaged(png);
  return world;
}

} // namespace ravelline_render
