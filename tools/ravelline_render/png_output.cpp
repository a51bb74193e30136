/*
 * Writes an 8-bit host world as a PNG file through libpng's simplified API, and reads one back
 * into a new host world. An opaque world is written as packed RGB, and any other world as ARGB
 * taken straight from the world's rows. Either way, libpng writes to a file with a .partial
 * suffix, which is renamed to the final name only after a successful write, so a file under the
 * final name is whole.
 */
#include "tools/ravelline_render/png_output.h"

#include <vector>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/png_image.h"
#include "tools/ravelline_render/tool_errors.h"

namespace ravelline_render {
namespace {

// A world with no pixels counts as opaque; otherwise the scan stops at the first pixel whose alpha
// is not 255.
bool IsOpaque(const PF_EffectWorld& world) {
  for (A_long y = 0; y < world.height; ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(world, y);
    for (A_long x = 0; x < world.width; ++x) {
      if (row[x].alpha != 255) return false;
    }
  }
  return true;
}

// The colour channels of an opaque world, packed.
std::vector<std::uint8_t> RgbOf(const PF_EffectWorld& world) {
  // Rows are packed without padding, three bytes a pixel: a 4 x 2 world gives 24 bytes, which is
  // why the RGB write passes a row stride of 0.
  std::vector<std::uint8_t> rgb(size_t(world.width) * size_t(world.height) * 3);
  std::uint8_t* out = rgb.data();
  for (A_long y = 0; y < world.height; ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(world, y);
    for (A_long x = 0; x < world.width; ++x, out += 3) {
      out[0] = row[x].red;
      out[1] = row[x].green;
      out[2] = row[x].blue;
    }
  }
  return rgb;
}

} // namespace

// The suffix goes after the whole name, so frame_00001.png is first written as
// frame_00001.png.partial in the same folder, and the rename stays within one directory.
std::filesystem::path UnfinishedPngPath(const std::filesystem::path& path) { return path.string() + ".partial"; }

void WritePng(const PF_EffectWorld& world, const std::filesystem::path& path) {
  static_assert(sizeof(PF_Pixel8) == 4, "a host pixel is alpha, red, green, blue bytes");
  PngImage png;
  png.image.width = png_uint_32(world.width);
  png.image.height = png_uint_32(world.height);
  const std::filesystem::path unfinished = UnfinishedPngPath(path);
  int written = 0;
  if (IsOpaque(world)) {
    const std::vector<std::uint8_t> rgb = RgbOf(world);
    png.image.format = PNG_FORMAT_RGB;
    written = png_image_write_to_file(&png.image, unfinished.c_str(), 0, rgb.data(), 0, nullptr);
  } else {
    png.image.format = PNG_FORMAT_ARGB; // the host's own byte order; rows as the world pads them
    written =
        png_image_write_to_file(&png.image, unfinished.c_str(), 0, world.data, png_int_32(world.rowbytes), nullptr);
  }
  if (written == 0) // libpng removes the file it could not finish
    throw RenderError(minihost::ShownName(path.string()) + ": cannot write the PNG file: " + png.image.message);
  // The non-throwing forms let a failed rename still remove the .partial file before the error is
  // raised, so no half-way file is left behind.
  std::error_code ec;
  std::filesystem::rename(unfinished, path, ec);
  if (ec) {
    std::filesystem::remove(unfinished, ec);
    throw RenderError(minihost::ShownName(path.string()) + ": cannot write the PNG file: " + ec.message());
  }
}

std::unique_ptr<minihost::WorldBuffer> ReadPng(const std::filesystem::path& path) {
  PngImage png;
  // The header alone gives the size, so the size is checked before any pixel memory is allocated.
  if (png_image_begin_read_from_file(&png.image, path.c_str()) == 0)
    throw RenderError(minihost::ShownName(path.string()) + ": cannot read the PNG file: " + png.image.message);
  const A_long width = A_long(png.image.width);
  const A_long height = A_long(png.image.height);
  if (!minihost::WorldSizeAllowed(width, height))
    throw RenderError(minihost::ShownName(path.string()) + ": the image is too large");
  auto world = std::make_unique<minihost::WorldBuffer>(width, height, minihost::WorldFormat::kArgb8);
  png.image.format = PNG_FORMAT_ARGB; // 8 bits per channel: straight colour, as written
  if (png_image_finish_read(&png.image, nullptr, world->data(), png_int_32(world->rowbytes()), nullptr) == 0)
    throw RenderError(minihost::ShownName(path.string()) + ": cannot read the PNG file: " + png.image.message);
  return world;
}

} // namespace ravelline_render
