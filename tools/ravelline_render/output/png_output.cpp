/*
 * Encodes host worlds to PNG with libpng and writes them without leaving half a file under the
 * final name. EncodePng first checks every alpha byte. Fully opaque worlds are packed row by row
 * into RGB; others go out as the host's ARGB rows, with libpng moving alpha to the end. WritePng
 * writes the bytes under a .partial name and renames it, and ReadPng loads a file back into an
 * ARGB world through libpng's simplified API.
 */
#include "tools/ravelline_render/output/png_output.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/png_image.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {
namespace {

bool IsOpaque(const PF_EffectWorld& world) {
  const A_long width = world.width;
  for (A_long y = 0; y < world.height; ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(world, y);
    A_u_char all = 255; // a row at a time, without a branch a pixel
    // ANDing every alpha leaves 255 only when each is 255; a single 254 pulls the result below.
    for (A_long x = 0; x < width; ++x) all &= row[x].alpha;
    if (all != 255) return false;
  }
  return true;
}

// A row's red, green and blue bytes, packed. The bounds are locals: stores
// through a byte pointer may alias anything, and would have the compiler
// read them again after every byte.
void PackRgbRow(const PF_Pixel8* in, A_long width, std::uint8_t* out) {
  for (A_long x = 0; x < width; ++x, out += 3) {
    const PF_Pixel8 p = in[x];
    out[0] = p.red;
    out[1] = p.green;
    out[2] = p.blue;
  }
}

// libpng's write state, owned; its errors come back as a RenderError.
class PngWriter {
 public:
  // The writer passes itself as error and io pointer, so the static callbacks reach error_ and
  // bytes_.
  PngWriter() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngWriter::OnError, &PngWriter::OnWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (png_ == nullptr || info_ == nullptr) throw RenderError("cannot start a PNG file: out of memory");
    png_set_write_fn(png_, this, &PngWriter::OnWrite, nullptr);
  }
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // `rows` gives the address of row y; RGB rows are packed, ARGB rows are
  // the host's own.
  template <typename RowOf>
  std::vector<std::uint8_t> Encode(const PF_EffectWorld& world, bool rgb, const PngCompression& compression,
                                   RowOf&& row_of) {
    // libpng reports its errors by a long jump back here; nothing with a
    // destructor lives between this point and the calls that may jump.
    if (setjmp(png_jmpbuf(png_)) != 0) throw RenderError(std::string("cannot write the PNG file: ") + error_);
    png_set_IHDR(png_, info_, png_uint_32(world.width), png_uint_32(world.height), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png_, compression.zlib_level);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, compression.filters);
    png_write_info(png_, info_);
    if (!rgb) png_set_swap_alpha(png_); // the host's ARGB rows are written as RGBA
    for (A_long y = 0; y < world.height; ++y) png_write_row(png_, row_of(y));
    png_write_end(png_, nullptr);
    // By now OnWrite has collected the whole file in bytes_.
    return std::move(bytes_);
  }

 private:
  static void OnError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngWriter*>(png_get_error_ptr(png));
    // The message is copied into error_, cut at 255 characters, before the jump leaves this frame.
    std::snprintf(self->error_, sizeof self->error_, "%s", message); // nothing that throws inside libpng
    png_longjmp(png, 1);
  }
  // Warnings never stop the write and are not shown.
  static void OnWarning(png_structp, png_const_charp) {}
  static void OnWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* self = static_cast<PngWriter*>(png_get_io_ptr(png));
    bool stored = true;
    // A C++ exception must not cross libpng's C frames, so a failed allocation is caught here and
    // turned into a libpng error, which jumps back to Encode.
    try {
      self->bytes_.insert(self->bytes_.end(), data, data + size);
    } catch (const std::bad_alloc&) {
      stored = false;
    }
    if (!stored) png_error(png, "out of memory");
  }

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::vector<std::uint8_t> bytes_;
  char error_[256] = "";
};

} // namespace

const PngCompression kFramePng{3, PNG_FILTER_SUB};

std::vector<std::uint8_t> EncodePng(const PF_EffectWorld& world, const PngCompression& compression) {
  static_assert(sizeof(PF_Pixel8) == 4, "a host pixel is alpha, red, green, blue bytes");
  PngWriter writer;
  // One pixel with alpha 254 makes the whole frame RGBA.
  if (!IsOpaque(world)) {
    return writer.Encode(world, false, compression,
                         [&](A_long y) { return reinterpret_cast<png_bytep>(minihost::PixelRow8(world, y)); });
  }
  // One packed row of width*3 bytes serves every row; libpng takes each row before the next is
  // packed.
  std::vector<std::uint8_t> row(size_t(world.width) * 3);
  return writer.Encode(world, true, compression, [&](A_long y) {
    PackRgbRow(minihost::PixelRow8(world, y), world.width, row.data());
    return row.data();
  });
}

std::filesystem::path UnfinishedPngPath(const std::filesystem::path& path) { return path.string() + ".partial"; }

void WritePng(const PF_EffectWorld& world, const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  try {
    // Encoding errors get the file's name in front.
    bytes = EncodePng(world);
  } catch (const RenderError& e) {
    throw RenderError(minihost::ShownName(path.string()) + ": " + e.what());
  }
  const std::filesystem::path unfinished = UnfinishedPngPath(path);
  {
    std::ofstream file(unfinished, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing before the test catches errors from the final flush too.
    file.close();
    if (!file) {
      std::error_code ec;
      // The partial file is removed; a failure to remove it is ignored.
      std::filesystem::remove(unfinished, ec);
      throw RenderError(minihost::ShownName(path.string()) + ": cannot write the PNG file: " + std::strerror(errno));
    }
  }
  std::error_code ec;
  // Rename replaces an older file of that name in one step, so a reader finds the old frame or the
  // whole new one.
  std::filesystem::rename(unfinished, path, ec);
  if (ec) {
    std::filesystem::remove(unfinished, ec);
    throw RenderError(minihost::ShownName(path.string()) + ": cannot write the PNG file: " + ec.message());
  }
}

std::unique_ptr<minihost::WorldBuffer> ReadPng(const std::filesystem::path& path) {
  PngImage png;
  if (png_image_begin_read_from_file(&png.image, path.c_str()) == 0)
    throw RenderError(minihost::ShownName(path.string()) + ": cannot read the PNG file: " + png.image.message);
  const A_long width = A_long(png.image.width);
  const A_long height = A_long(png.image.height);
  // The size is checked before a buffer is made for it.
  if (!minihost::WorldSizeAllowed(width, height))
    throw RenderError(minihost::ShownName(path.string()) + ": the image is too large");
  auto world = std::make_unique<minihost::WorldBuffer>(width, height, minihost::WorldFormat::kArgb8);
  png.image.format = PNG_FORMAT_ARGB; // 8 bits per channel: straight colour, as written
  // The world's own row stride is passed so that rows land where the host expects them.
  if (png_image_finish_read(&png.image, nullptr, world->data(), png_int_32(world->rowbytes()), nullptr) == 0)
    throw RenderError(minihost::ShownName(path.string()) + ": cannot read the PNG file: " + png.image.message);
  return world;
}

std::filesystem::path FramePath(const std::filesystem::path& dir, int frame) {
  char name[32];
  // %05d pads to five digits; larger numbers just grow, so 123456 gives frame_123456.png.
  std::snprintf(name, sizeof(name), "frame_%05d.png", frame);
  return dir / name;
}

} // namespace ravelline_render
