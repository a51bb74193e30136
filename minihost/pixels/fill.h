// fill: a colour, or transparent black, over a world or a rectangle of it.
#pragma once

#include "minihost/pixels/thread_pool.h"
#include "pf_world.h"

namespace minihost {

// Sets every pixel of `rect` (the whole world when null; clipped to the
// world) to `color`, or to transparent black when `color` is null. Float
// worlds receive the colour divided by 255.
void FillWorld(ThreadPool& pool, const PF_Pixel8* color, const PF_Rect* rect, const PF_EffectWorld& world);

} // namespace minihost
