// Rectangles in pixel coordinates: left and top inclusive, right and bottom
// exclusive.
#pragma once

#include <algorithm>

#include "pf_world.h"

namespace minihost {

// Pixel indices stay well inside 32 bits whatever a matrix says.
constexpr A_long kUnbounded = 1000000000;
inline A_long ClampToIndex(double v) { return A_long(std::clamp(v, -double(kUnbounded), double(kUnbounded))); }

inline PF_Rect WorldRect(const PF_EffectWorld& world) { return PF_Rect{0, 0, world.width, world.height}; }

inline PF_Rect IntersectRects(const PF_Rect& a, const PF_Rect& b) {
  return PF_Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

inline bool RectIsEmpty(const PF_Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

inline long long RectArea(const PF_Rect& r) {
  return RectIsEmpty(r) ? 0 : (long long)(r.right - r.left) * (long long)(r.bottom - r.top);
}

// The part of `requested` (the whole world when null) inside the world.
inline PF_Rect ClipToWorld(const PF_Rect* requested, const PF_EffectWorld& world) {
  return requested != nullptr ? IntersectRects(*requested, WorldRect(world)) : WorldRect(world);
}

} // namespace minihost
