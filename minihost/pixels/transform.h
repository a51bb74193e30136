// transform_world: an 8-bit world of straight or premultiplied colour mapped
// through a matrix onto a world of straight colour, sampled bilinearly and
// composited with a transfer mode; and the host's own compositing of a layer,
// the same placement finished with a blend mode.
// With several matrices the source is averaged over sub-samples along the
// path from the first matrix to the last, which draws a motion streak.
#pragma once

#include <span>

#include "minihost/pixels/blend_mode.h"
#include "minihost/pixels/compositing.h"
#include "minihost/pixels/thread_pool.h"
#include "pf_world.h"

namespace minihost {

class Host;

constexpr int kMaxMotionSamples = 64;

// Sub-samples for a source of width x height moved by `src_to_dst` matrices:
// one per pixel of the longest path a source corner travels (plus one),
// between 2 and kMaxMotionSamples; 1 for a single matrix or no travel.
int MotionSampleCount(std::span<const PF_FloatMatrix> src_to_dst, A_long width, A_long height);

// The destination pixels whose centres fall where the source, placed by
// `src_to_dst`, has any weight; false when that cannot be bounded (a
// projective matrix sending a corner to infinity).
bool TouchedBox(const PF_FloatMatrix& src_to_dst, A_long width, A_long height, PF_Rect* box);

// Maps `src`, whose pixels hold colour as `alpha` says, onto `dst`: each
// destination pixel of the touched box inside `dest_rect` (the whole
// destination when null) takes the source at its centre mapped back through
// the matrix, averaged over the sub-samples, and composited with `mode` and
// its opacity. `matrices` map source pixel
// coordinates to destination coordinates when `src2dst`, the reverse
// otherwise. A singular matrix composites nothing. Rows run on the pool.
// The mode must be supported (TransferModeSupported). `pixels_visited`, when
// given, receives the number of destination pixels computed.
PF_Err TransformWorld(ThreadPool& pool, const PF_EffectWorld& src, AlphaMode alpha, const PF_CompositeMode& mode,
                      std::span<const PF_FloatMatrix> matrices, bool src2dst, const PF_Rect* dest_rect,
                      const PF_EffectWorld& dst, long long* pixels_visited = nullptr);

// The host's own compositing of a layer's world into its composition: `src`,
// straight colour as every world of the host, blended onto `dst` with `mode`
// at `opacity` (0 to 1; beyond is held to it), placed by the `src_to_dst`
// matrix, or with several matrices (the layer's placements across the
// shutter) averaged along their path as TransformWorld does, on the host's
// thread pool. Zero opacity leaves `dst` as it is. No matrix, a NaN opacity
// or a value that names no mode is refused.
PF_Err CompositeLayer(Host& host, const PF_EffectWorld& src, std::span<const PF_FloatMatrix> src_to_dst, float opacity,
                      BlendMode mode, const PF_EffectWorld& dst);

// CompositeLayer in front (normal) by one matrix, with the opacity as a byte.
PF_Err CompositeWorldInFront(Host& host, const PF_EffectWorld& src, const PF_FloatMatrix& src_to_dst, A_u_char opacity,
                             const PF_EffectWorld& dst);

} // namespace minihost
