// Still images: a PNG or JPEG file, recognised by its content, decoded once
// and shown at every time.
#pragma once

#include <filesystem>
#include <memory>

#include "minihost/footage/frame_source.h"
#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/footage/image_format.h"

namespace ravelline_render {

// What the image file at `path` says of itself, without decoding its pixels.
// Throws FootageSourceError: a missing or unreadable file, one that is not a
// PNG or JPEG image, a damaged header.
ImageHeader ReadImageHeader(const std::filesystem::path& path);

// The pixels of the image file at `path`: straight colour, alpha 255 where the
// file has none. Throws FootageSourceError as ReadImageHeader does, and for
// damaged pixel data.
std::unique_ptr<minihost::WorldBuffer> DecodeImage(const std::filesystem::path& path);

// A source that shows `image` at every time.
std::shared_ptr<minihost::FrameSource> MakeStillSource(std::shared_ptr<const minihost::WorldBuffer> image);

} // namespace ravelline_render
