// Frames as PNG files, through cairo's PNG writer. Host worlds hold straight
// colour (PF_Pixel8: alpha, red, green, blue); cairo's ARGB32 holds
// premultiplied colour in native-endian 32-bit words.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "minihost/pixels/world_buffer.h"

namespace ravelline_render {

// One straight channel premultiplied by its alpha, rounded: also the channel
// of the pixel over black.
inline std::uint8_t PremultipliedChannel(std::uint8_t c, std::uint8_t a) {
  return std::uint8_t((unsigned(c) * a + 127) / 255);
}

// One straight pixel as a premultiplied ARGB32 word, each channel rounded.
inline std::uint32_t PremultipliedArgb32(const PF_Pixel8& p) {
  const auto mul = [a = p.alpha](std::uint8_t c) { return std::uint32_t(PremultipliedChannel(c, a)); };
  return (std::uint32_t(p.alpha) << 24) | (mul(p.red) << 16) | (mul(p.green) << 8) | mul(p.blue);
}

// A premultiplied ARGB32 word back as a straight pixel, each channel rounded.
inline PF_Pixel8 StraightPixel(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  const auto unmul = [a](std::uint32_t c) {
    return std::uint8_t(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return PF_Pixel8{std::uint8_t(a), unmul((argb >> 16) & 0xFF), unmul((argb >> 8) & 0xFF), unmul(argb & 0xFF)};
}

// Writes an 8-bit world as a PNG file. Throws RenderError naming the file
// when it cannot be written.
void WritePng(const PF_EffectWorld& world, const std::filesystem::path& path);

// Reads a PNG file into a host world of straight colour. Throws RenderError.
std::unique_ptr<minihost::WorldBuffer> ReadPng(const std::filesystem::path& path);

} // namespace ravelline_render
