// Still image files as the tool reads them: PNG and JPEG, told apart by their
// first bytes (a file's name says nothing for sure).
#pragma once

#include <cstddef>
#include <cstdio>

#include "pf_basic.h"

namespace ravelline_render {

enum class ImageFormat { kUnknown, kPng, kJpeg };

// The format whose signature `head` starts with: PNG's eight bytes
// 89 50 4E 47 0D 0A 1A 0A, JPEG's start-of-image marker FF D8 and the FF of
// the next marker.
ImageFormat ImageFormatOf(const unsigned char* head, size_t size);

// The format of `file` by its first bytes; leaves the file at its start.
// Throws FootageSourceError when it cannot be read.
ImageFormat ReadImageFormat(std::FILE* file);

// What an image file says of itself before its pixels.
struct ImageHeader {
  ImageFormat format = ImageFormat::kUnknown;
  A_long width = 0;
  A_long height = 0;
  bool has_alpha = false; // an alpha channel or a transparent palette entry or colour
};

} // namespace ravelline_render
