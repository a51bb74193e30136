#include "tools/ravelline_render/footage/jpeg_decoder.h"

// clang-format off
#include <cstdio> // before jpeglib.h, which uses FILE
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <string>

#include "tools/ravelline_render/footage/footage_source_error.h"

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo is needed: pixels are decoded straight into the host's alpha, red, green, blue order"
#endif

namespace ravelline_render {
namespace {

// libjpeg reports an error by calling error_exit, which must not return: it
// jumps back to the setjmp of the step that was running. Every step below is
// a function with no C++ object of its own, so the jump skips no destructor.
struct JpegErrors {
  jpeg_error_mgr manager; // first, so the library's pointer to it is a pointer to this
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// libjpeg warns, and goes on, for data it can step over (stray bytes between
// markers) and for a file that ends early, which leaves the rest of the image
// grey: that one is damage. Nothing is printed.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) OnError(info);
}

struct JpegDecompressor {
  jpeg_decompress_struct info;
  JpegErrors errors;
  JpegDecompressor() {
    std::memset(&info, 0, sizeof(info)); // so that destroying is safe whatever step failed
    std::memset(&errors, 0, sizeof(errors));
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
  }
  ~JpegDecompressor() { jpeg_destroy_decompress(&info); }
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;
};

bool ReadHeaderStep(JpegDecompressor& jpeg, std::FILE* file) {
  if (setjmp(jpeg.errors.jump) != 0) return false;
  jpeg_create_decompress(&jpeg.info);
  jpeg_stdio_src(&jpeg.info, file);
  jpeg_read_header(&jpeg.info, TRUE);
  return true;
}

bool ReadPixelsStep(JpegDecompressor& jpeg, const minihost::WorldBuffer& world) {
  if (setjmp(jpeg.errors.jump) != 0) return false;
  jpeg.info.out_color_space = JCS_EXT_ARGB; // alpha 255, red, green, blue: a host pixel
  jpeg_start_decompress(&jpeg.info);
  while (jpeg.info.output_scanline < jpeg.info.output_height) {
    JSAMPROW row = world.data() + size_t(jpeg.info.output_scanline) * size_t(world.rowbytes());
    jpeg_read_scanlines(&jpeg.info, &row, 1);
  }
  jpeg_finish_decompress(&jpeg.info);
  return true;
}

[[noreturn]] void ThrowDamaged(const JpegDecompressor& jpeg) {
  throw FootageSourceError(std::string("a damaged JPEG file: ") + jpeg.errors.message);
}

ImageHeader ReadHeader(JpegDecompressor& jpeg, std::FILE* file) {
  if (!ReadHeaderStep(jpeg, file)) ThrowDamaged(jpeg);
  if (jpeg.info.jpeg_color_space == JCS_CMYK || jpeg.info.jpeg_color_space == JCS_YCCK)
    throw FootageSourceError("a CMYK JPEG file; image layers read RGB and grey JPEG files");
  ImageHeader header;
  header.format = ImageFormat::kJpeg;
  header.width = A_long(jpeg.info.image_width);
  header.height = A_long(jpeg.info.image_height);
  if (!minihost::WorldSizeAllowed(header.width, header.height))
    throw FootageSourceError("the image is too large (" + std::to_string(jpeg.info.image_width) + "x" +
                             std::to_string(jpeg.info.image_height) + " pixels)");
  return header;
}

} // namespace

ImageHeader ReadJpegHeader(std::FILE* file) {
  JpegDecompressor jpeg;
  return ReadHeader(jpeg, file);
}

std::unique_ptr<minihost::WorldBuffer> DecodeJpeg(std::FILE* file) {
  static_assert(sizeof(PF_Pixel8) == 4, "a host pixel is alpha, red, green, blue bytes");
  JpegDecompressor jpeg;
  const ImageHeader header = ReadHeader(jpeg, file);
  auto world = std::make_unique<minihost::WorldBuffer>(header.width, header.height, minihost::WorldFormat::kArgb8);
  if (!ReadPixelsStep(jpeg, *world)) ThrowDamaged(jpeg);
  return world;
}

} // namespace ravelline_render
