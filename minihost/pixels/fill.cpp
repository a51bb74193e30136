/*
 * Fills a clipped rectangle of a world with one colour, one row per thread-pool task. Float worlds
 * get the colour scaled to 0 to 1, an all-zero 8-bit colour is cleared with memset, and any other
 * 8-bit colour is assigned pixel by pixel.
 */
#include "minihost/pixels/fill.h"

#include <cstring>

#include "minihost/pixels/compositing.h"
#include "minihost/pixels/rects.h"
#include "minihost/pixels/world_buffer.h"

namespace minihost {

void FillWorld(ThreadPool& pool, const PF_Pixel8* color, const PF_Rect* rect, const PF_EffectWorld& world) {
  const PF_Rect box = ClipToWorld(rect, world);
  if (RectIsEmpty(box)) return;
  // A null colour means transparent black.
  const PF_Pixel8 value = color != nullptr ? *color : PF_Pixel8{0, 0, 0, 0};
  const PF_PixelFloat deep = ToFloatPixel(value);
  const bool is_float = IsFloatWorld(world);
  // All four channels must be zero for the byte-wise clear to produce this value.
  const bool transparent = value.alpha == 0 && value.red == 0 && value.green == 0 && value.blue == 0;
  const A_long width = box.right - box.left;
  // Rows are the units of work; the rectangle's area goes along as the job's pixel count.
  pool.ParallelForPixels(box.bottom - box.top, RectArea(box), [&](int, long row) -> PF_Err {
    const A_long y = box.top + A_long(row);
    if (is_float) {
      PF_PixelFloat* out = PixelRowFloat(world, y);
      for (A_long x = box.left; x < box.right; ++x) out[x] = deep;
    } else if (transparent) { // the common clear: zero bytes
      std::memset(PixelRow8(world, y) + box.left, 0, std::size_t(width) * sizeof(PF_Pixel8));
    } else {
      PF_Pixel8* out = PixelRow8(world, y);
      for (A_long x = box.left; x < box.right; ++x) out[x] = value;
    }
    return PF_Err_NONE;
  });
}

} // namespace minihost
