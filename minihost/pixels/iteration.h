// The host's iteration services: a per-pixel walk over 8-bit worlds and a
// generic indexed loop, both spread over the host's thread pool.
#pragma once

#include "aegp_suites.h"
#include "minihost/pixels/thread_pool.h"
#include "pf_effect.h"

namespace minihost {

// Calls fn(refcon, x, y, in, out) for every pixel of `area` (the whole
// destination when null) that lies in both worlds: `in` is the source pixel
// and `out` the destination pixel at (x, y); the worlds may be the same.
// Rows run concurrently; the first error a callback returns ends the walk and
// is the result. Both worlds must be 8-bit.
PF_Err IteratePixels8(ThreadPool& pool, const PF_EffectWorld& src, const PF_Rect* area, void* refcon,
                      PF_IteratePixel8Func fn, const PF_EffectWorld& dst);

// Calls fn(refcon, thread_index, i, iterations) once for every i below
// `iterations`, concurrently; the first error a callback returns is the result.
// A walk of fewer than kSerialIterations indices (the rows or columns of a
// module's small world, say) runs on the calling thread: it is done before the
// pool's threads would wake.
constexpr A_long kSerialIterations = 64;
A_Err IterateIndices(ThreadPool& pool, A_long iterations, void* refcon, AEGP_IterateGenericFunc fn);

} // namespace minihost
