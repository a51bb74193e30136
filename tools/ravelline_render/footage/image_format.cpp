/*
 * Tells PNG from JPEG by leading bytes: ImageFormatOf matches a buffer against each signature, and
 * ReadImageFormat passes it up to eight bytes of a file, then rewinds the file for the decoder.
 */
#include "tools/ravelline_render/footage/image_format.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/ravelline_render/footage/footage_source_error.h"

namespace ravelline_render {

ImageFormat ImageFormatOf(const unsigned char* head, size_t size) {
  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= sizeof(kPng) && std::memcmp(head, kPng, sizeof(kPng)) == 0) return ImageFormat::kPng;
  if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ImageFormat::kJpeg;
  return ImageFormat::kUnknown;
}

ImageFormat ReadImageFormat(std::FILE* file) {
  unsigned char head[8];
  const size_t got = std::fread(head, 1, sizeof(head), file);
  // A short read with no error means a file under eight bytes; only the bytes that came are
  // checked.
  if (got < sizeof(head) && std::ferror(file))
    throw FootageSourceError(std::string("cannot read the file: ") + std::strerror(errno));
  if (std::fseek(file, 0, SEEK_SET) != 0)
    throw FootageSourceError(std::string("cannot read the file: ") + std::strerror(errno));
  return ImageFormatOf(head, got);
}

} // namespace ravelline_render
