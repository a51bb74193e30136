// Frames as PNG files. Host worlds hold straight colour (PF_Pixel8: alpha,
// red, green, blue), which is what a PNG file holds too, so pixels go into
// the file as they are: a partly transparent edge keeps its colour exactly.
// Frames without transparency are written as RGB, others as RGBA.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "minihost/pixels/world_buffer.h"

namespace ravelline_render {

// How a PNG file is compressed: the zlib level (0 to 9) and the row filters
// libpng may choose from (PNG_FILTER_* bits). The tool's frames use
// kFramePng: the fastest write for its size on rendered titles (see
// bench/png_encode_bench.cpp). The pixels never depend on it.
struct PngCompression {
  int zlib_level;
  int filters;
};
extern const PngCompression kFramePng;

// An 8-bit world as the bytes of a PNG file. Throws RenderError.
std::vector<std::uint8_t> EncodePng(const PF_EffectWorld& world, const PngCompression& compression = kFramePng);

// Writes an 8-bit world as a PNG file. The file is written under
// UnfinishedPngPath(path) and takes its name when it is whole. Throws
// RenderError naming the file when it cannot be written.
void WritePng(const PF_EffectWorld& world, const std::filesystem::path& path);
std::filesystem::path UnfinishedPngPath(const std::filesystem::path& path);

// The file of frame `frame` (numbered from 1) in `dir`: frame_00001.png, ...
std::filesystem::path FramePath(const std::filesystem::path& dir, int frame);

// Reads a PNG file into a host world of straight colour. Throws RenderError.
std::unique_ptr<minihost::WorldBuffer> ReadPng(const std::filesystem::path& path);

} // namespace ravelline_render
