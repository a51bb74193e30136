// transfer_rect: a rectangle of one 8-bit world composited onto another at a
// given position.
#pragma once

#include "minihost/pixels/compositing.h"
#include "minihost/pixels/thread_pool.h"
#include "pf_world.h"

namespace minihost {

// Composites the pixels of `src_rect` (the whole source when null; clipped to
// the source) with their top-left corner at (dest_x, dest_y) of `dst`, clipped
// to the destination. Source pixels hold colour as `alpha` says. The mode
// must be supported (TransferModeSupported); the mask is not used.
PF_Err TransferRect(ThreadPool& pool, const PF_EffectWorld& src, const PF_Rect* src_rect, AlphaMode alpha,
                    const PF_CompositeMode& mode, A_long dest_x, A_long dest_y, const PF_EffectWorld& dst);

} // namespace minihost
