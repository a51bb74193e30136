// JPEG files into host worlds, through libjpeg(-turbo): colour and grey
// images, alpha 255. CMYK files (from print work) are refused: their colours
// need a profile to mean anything on screen. The orientation an EXIF block
// may give is not applied: pixels come as stored.
#pragma once

#include <cstdio>
#include <memory>

#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/footage/image_format.h"

namespace ravelline_render {

// Both read `file` from its start and throw FootageSourceError: "a damaged
// JPEG file: ..." with libjpeg's words (a file that ends early is damaged),
// a CMYK file, or a size the host cannot hold.
ImageHeader ReadJpegHeader(std::FILE* file);
std::unique_ptr<minihost::WorldBuffer> DecodeJpeg(std::FILE* file);

} // namespace ravelline_render
