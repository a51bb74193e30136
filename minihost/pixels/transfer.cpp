/*
 * Copies a clipped rectangle of one world onto another at an offset, compositing each pixel with
 * the mode's transfer and opacity, one destination row per parallel item.
 */
#include "minihost/pixels/transfer.h"

#include "minihost/pixels/compositing.h"
#include "minihost/pixels/rects.h"
#include "minihost/pixels/world_buffer.h"

namespace minihost {

PF_Err TransferRect(ThreadPool& pool, const PF_EffectWorld& src, const PF_Rect* src_rect, AlphaMode alpha,
                    const PF_CompositeMode& mode, A_long dest_x, A_long dest_y, const PF_EffectWorld& dst) {
  const PF_Rect from = ClipToWorld(src_rect, src);
  if (RectIsEmpty(from)) return PF_Err_NONE;
  // Where the requested rectangle's corner lands, then the part of the
  // clipped source that falls inside the destination.
  const A_long shift_x = dest_x - (src_rect != nullptr ? src_rect->left : 0);
  // The shift is taken from the requested corner, not the clipped one: with src_rect->left -10 and
  // dest_x 5 the shift is 15, so clipped column 0 lands at 15.
  const A_long shift_y = dest_y - (src_rect != nullptr ? src_rect->top : 0);
  const PF_Rect to = IntersectRects(
      PF_Rect{from.left + shift_x, from.top + shift_y, from.right + shift_x, from.bottom + shift_y}, WorldRect(dst));
  if (RectIsEmpty(to)) return PF_Err_NONE;

  const float opacity = OpacityOf(mode);
  // Each item writes only its own destination row.
  return pool.ParallelForPixels(to.bottom - to.top, RectArea(to), [&](int, long row) -> PF_Err {
    const A_long y = to.top + A_long(row);
    const PF_Pixel8* in = PixelRow8(src, y - shift_y);
    PF_Pixel8* out = PixelRow8(dst, y);
    for (A_long x = to.left; x < to.right; ++x) {
      out[x] = Composite(mode.xfer, SourcePixel(in[x - shift_x], alpha), opacity, out[x]);
    }
    return PF_Err_NONE;
  });
}

} // namespace minihost
