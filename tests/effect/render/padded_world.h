// A world for tests that owns its pixels, with rows padded past the pixels'
// width as hosts pad them, so that no code under test can assume tight rows.
#pragma once

#include <array>
#include <vector>

#include "pf_world.h"

namespace ravelline_test {

class PaddedWorld {
 public:
  // `pixel_bytes` 4 for 8 bpc pixels, 16 for float pixels; `padding` bytes are
  // added to every row.
  PaddedWorld(A_long width, A_long height, A_long pixel_bytes = 4, A_long padding = 12)
      : storage_(size_t((pixel_bytes * width + padding) * height + 16) / 4, 0.0f) {
    world.data = reinterpret_cast<PF_PixelPtr>(storage_.data());
    world.rowbytes = pixel_bytes * width + padding;
    world.width = width;
    world.height = height;
    world.extent_hint = PF_Rect{0, 0, width, height};
  }
  PaddedWorld(const PaddedWorld&) = delete;
  PaddedWorld& operator=(const PaddedWorld&) = delete;

  char* Row(A_long y) { return reinterpret_cast<char*>(world.data) + y * world.rowbytes; }
  PF_Pixel& Pixel8(A_long x, A_long y) { return reinterpret_cast<PF_Pixel*>(Row(y))[x]; }
  PF_PixelFloat& PixelFloat(A_long x, A_long y) { return reinterpret_cast<PF_PixelFloat*>(Row(y))[x]; }
  // The bytes after the last pixel of row y.
  unsigned char* Padding(A_long y, A_long pixel_bytes = 4) {
    return reinterpret_cast<unsigned char*>(Row(y)) + pixel_bytes * world.width;
  }

  void Fill8(const PF_Pixel& pixel) {
    for (A_long y = 0; y < world.height; ++y) {
      for (A_long x = 0; x < world.width; ++x) Pixel8(x, y) = pixel;
    }
  }

  PF_EffectWorld world{};

 private:
  std::vector<float> storage_; // float storage keeps float pixels aligned
};

// A pixel as {alpha, red, green, blue}, which gtest prints on failure.
using Channels = std::array<int, 4>;
inline Channels ChannelsOf(const PF_Pixel& pixel) { return {pixel.alpha, pixel.red, pixel.green, pixel.blue}; }

} // namespace ravelline_test
