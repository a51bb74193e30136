#include "minihost/pixels/blur.h"

#include <algorithm>
#include <new>
#include <vector>

#include "minihost/pixels/compositing.h"
#include "minihost/pixels/world_buffer.h"

namespace minihost {
namespace {

// Columns are blurred in strips this wide, gathered into contiguous lines.
constexpr long kStripWidth = 16;

// Runs the passes over `line` (count pixels), using `spare` as the other
// buffer; returns the buffer that holds the result.
float* BlurLine(float* line, float* spare, long count, const BoxKernel& kernel) {
  for (int pass = 0; pass < kBoxPasses; ++pass) {
    BoxBlurPass(line, spare, count, kernel);
    std::swap(line, spare);
  }
  return line;
}

} // namespace

PF_Err FastBlur(ThreadPool& pool, const PF_EffectWorld& world, double radius, AlphaMode mode) {
  if (!(radius > 0) || !std::isfinite(radius)) return PF_Err_NONE;
  const BoxKernel kernel = BoxKernelForRadius(radius);
  if (kernel.reach == 0 && kernel.tail <= 0) return PF_Err_NONE;
  const long width = world.width;
  const long height = world.height;
  const long strips = (width + kStripWidth - 1) / kStripWidth;
  // One float image between the directions, and two lines per thread.
  const long line_floats = std::max(width, kStripWidth * height) * 4;
  std::vector<float> image;
  std::vector<float> lines;
  try {
    image.resize(std::size_t(width * height * 4));
    lines.resize(std::size_t(line_floats * 2 * pool.size()));
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  }
  auto line_of = [&](int thread) { return lines.data() + std::size_t(line_floats) * 2 * std::size_t(thread); };

  // Rows: world -> image.
  // A unit's small world is blurred on the calling thread (ParallelForPixels).
  const long long pixels = static_cast<long long>(width) * height;
  pool.ParallelForPixels(height, pixels, [&](int thread, long y) -> PF_Err {
    float* line = line_of(thread);
    const PF_Pixel8* in = PixelRow8(world, A_long(y));
    for (long x = 0; x < width; ++x) {
      const PremulPixel p = SourcePixel(in[x], mode);
      line[x * 4 + 0] = p.alpha;
      line[x * 4 + 1] = p.red;
      line[x * 4 + 2] = p.green;
      line[x * 4 + 3] = p.blue;
    }
    const float* out = BlurLine(line, line + line_floats, width, kernel);
    std::copy(out, out + width * 4, image.data() + y * width * 4);
    return PF_Err_NONE;
  });

  // Columns, a strip at a time: image -> world.
  pool.ParallelForPixels(strips, pixels, [&](int thread, long strip) -> PF_Err {
    const long x0 = strip * kStripWidth;
    const long columns = std::min(kStripWidth, width - x0);
    float* gathered = line_of(thread);
    float* spare = gathered + line_floats;
    for (long y = 0; y < height; ++y) {
      const float* row = image.data() + (y * width + x0) * 4;
      for (long c = 0; c < columns; ++c) std::copy(row + c * 4, row + c * 4 + 4, gathered + (c * height + y) * 4);
    }
    const float* blurred = gathered;
    for (long c = 0; c < columns; ++c) {
      float* column = gathered + c * height * 4;
      blurred = BlurLine(column, spare + c * height * 4, height, kernel) == column ? gathered : spare;
    }
    for (long y = 0; y < height; ++y) {
      PF_Pixel8* out = PixelRow8(world, A_long(y)) + x0;
      for (long c = 0; c < columns; ++c) {
        const float* p = blurred + (c * height + y) * 4;
        out[c] = mode == AlphaMode::kStraight
                     ? Unpremultiply(PremulPixel{p[0], p[1], p[2], p[3]})
                     : PF_Pixel8{RoundToByte(p[0]), RoundToByte(p[1]), RoundToByte(p[2]), RoundToByte(p[3])};
      }
    }
    return PF_Err_NONE;
  });
  return PF_Err_NONE;
}

} // namespace minihost
