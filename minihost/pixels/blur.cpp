#include "minihost/pixels/blur.h"

#include <algorithm>
#include <new>
#include <vector>

#include "minihost/pixels/compositing.h"
#include "minihost/pixels/world_buffer.h"

namespace minihost {
namespace {

// Rows are blurred in bands this tall, and columns in strips this wide: the
// lines of a band or strip interleaved, one pass over them all.
constexpr long kBandHeight = 8;
constexpr long kStripWidth = kMaxBoxLanes;

// Runs the passes over `lines` (`count` positions of `lanes` interleaved
// lines), using `spare` as the other buffer; returns the buffer that holds
// the result.
float* BlurLines(float* lines, float* spare, long count, int lanes, const BoxKernel& kernel) {
  for (int pass = 0; pass < kBoxPasses; ++pass) {
    BoxBlurPass(lines, spare, count, kernel, lanes);
    std::swap(lines, spare);
  }
  return lines;
}

} // namespace

PF_Err FastBlur(ThreadPool& pool, const PF_EffectWorld& world, double radius, AlphaMode mode) {
  if (!(radius > 0) || !std::isfinite(radius)) return PF_Err_NONE;
  const BoxKernel kernel = BoxKernelForRadius(radius);
  if (kernel.reach == 0 && kernel.tail <= 0) return PF_Err_NONE;
  const long width = world.width;
  const long height = world.height;
  const long bands = (height + kBandHeight - 1) / kBandHeight;
  const long strips = (width + kStripWidth - 1) / kStripWidth;
  // One float image between the directions, and two buffers of lines per thread.
  const long line_floats = std::max(width * kBandHeight, kStripWidth * height) * 4;
  std::vector<float> image;
  std::vector<float> lines;
  try {
    image.resize(std::size_t(width * height * 4));
    lines.resize(std::size_t(line_floats * 2 * pool.size()));
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  }
  auto lines_of = [&](int thread) { return lines.data() + std::size_t(line_floats) * 2 * std::size_t(thread); };

  // Rows, a band at a time: world -> image.
  // A unit's small world is blurred on the calling thread (ParallelForPixels).
  const long long pixels = static_cast<long long>(width) * height;
  pool.ParallelForPixels(bands, pixels, [&](int thread, long band) -> PF_Err {
    const long y0 = band * kBandHeight;
    const int rows = int(std::min(kBandHeight, height - y0));
    float* gathered = lines_of(thread);
    for (int r = 0; r < rows; ++r) {
      const PF_Pixel8* in = PixelRow8(world, A_long(y0 + r));
      for (long x = 0; x < width; ++x) {
        const PremulPixel p = SourcePixel(in[x], mode);
        float* to = gathered + (x * rows + r) * 4;
        to[0] = p.alpha;
        to[1] = p.red;
        to[2] = p.green;
        to[3] = p.blue;
      }
    }
    const float* blurred = BlurLines(gathered, gathered + line_floats, width, rows, kernel);
    for (int r = 0; r < rows; ++r) {
      float* out = image.data() + (y0 + r) * width * 4;
      for (long x = 0; x < width; ++x) std::copy_n(blurred + (x * rows + r) * 4, 4, out + x * 4);
    }
    return PF_Err_NONE;
  });

  // Columns, a strip at a time: image -> world. A strip's rows are its
  // interleaved lines as the image holds them.
  pool.ParallelForPixels(strips, pixels, [&](int thread, long strip) -> PF_Err {
    const long x0 = strip * kStripWidth;
    const int columns = int(std::min(kStripWidth, width - x0));
    float* gathered = lines_of(thread);
    for (long y = 0; y < height; ++y) {
      std::copy_n(image.data() + (y * width + x0) * 4, columns * 4, gathered + y * columns * 4);
    }
    const float* blurred = BlurLines(gathered, gathered + line_floats, height, columns, kernel);
    for (long y = 0; y < height; ++y) {
      PF_Pixel8* out = PixelRow8(world, A_long(y)) + x0;
      for (int c = 0; c < columns; ++c) {
        const float* p = blurred + (y * columns + c) * 4;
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
