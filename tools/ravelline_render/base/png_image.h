// The record of libpng's simplified interface, owned: the PNG files the tool
// writes and the PNG footage it reads both go through it.
#pragma once

#include <png.h>

#include <cstring>

namespace ravelline_render {

// libpng's simplified interface keeps its state in the image record;
// png_image_free releases it whatever happened.
struct PngImage {
  png_image image;
  PngImage() {
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

} // namespace ravelline_render
