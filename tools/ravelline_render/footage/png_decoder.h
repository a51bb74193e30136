// PNG files into host worlds of straight colour, through libpng's simplified
// interface: grey and palette images become colour, 16-bit channels become 8
// bits (read as sRGB-encoded, as such files nearly always are), an image
// without alpha gets alpha 255, and a transparent palette entry or tRNS
// colour becomes alpha.
#pragma once

#include <cstdio>
#include <memory>

#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/footage/image_format.h"

namespace ravelline_render {

// Both read `file` from its start and throw FootageSourceError: "a damaged
// PNG file: ..." with libpng's words, or a size the host cannot hold.
ImageHeader ReadPngHeader(std::FILE* file);
std::unique_ptr<minihost::WorldBuffer> DecodePng(std::FILE* file);

} // namespace ravelline_render
