/*
 * Runs the host's iteration callbacks over the thread pool. The pixel walk clips to both worlds,
 * so every x and y it passes is valid in the source and in the destination.
 */
#include "minihost/pixels/iteration.h"

#include "minihost/pixels/rects.h"
#include "minihost/pixels/world_buffer.h"

namespace minihost {

PF_Err IteratePixels8(ThreadPool& pool, const PF_EffectWorld& src, const PF_Rect* area, void* refcon,
                      PF_IteratePixel8Func fn, const PF_EffectWorld& dst) {
  // Clipping to `dst` and then intersecting with `src` keeps both row pointers in range.
  const PF_Rect box = IntersectRects(ClipToWorld(area, dst), WorldRect(src));
  if (RectIsEmpty(box)) return PF_Err_NONE;
  return pool.ParallelForPixels(box.bottom - box.top, RectArea(box), [&](int /*thread*/, long row) -> PF_Err {
    const A_long y = box.top + A_long(row);
    PF_Pixel8* in = PixelRow8(src, y);
    PF_Pixel8* out = PixelRow8(dst, y);
    for (A_long x = box.left; x < box.right; ++x) {
      // The first error stops the row at once, and the pixels after it in that row are not
      // visited.
      if (const PF_Err err = fn(refcon, x, y, in + x, out + x); err != PF_Err_NONE) return err;
    }
    return PF_Err_NONE;
  });
}

A_Err IterateIndices(ThreadPool& pool, A_long iterations, void* refcon, AEGP_IterateGenericFunc fn) {
  auto call = [&](int thread, long i) -> A_Err { return fn(refcon, A_long(thread), A_long(i), iterations); };
  // Short loops run on the calling thread, so the thread index passed is whatever Serially
  // supplies.
  if (iterations < kSerialIterations) return pool.Serially(iterations, call);
  return pool.ParallelFor(iterations, call);
}

} // namespace minihost
