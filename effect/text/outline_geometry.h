// The geometry of one acquired outline: vertices scaled to the render
// resolution, and the box over every vertex and both of its tangent points.
#pragma once

#include <algorithm>

#include "text/text_records.h"

namespace ravelline {

// Multiplies every x-value of `vertex` by `sx` and every y-value by `sy`.
inline PF_PathVertex ScaleVertex(const PF_PathVertex& vertex, double sx, double sy) {
  return {vertex.x * sx,        vertex.y * sy,         vertex.tan_in_x * sx,
          vertex.tan_in_y * sy, vertex.tan_out_x * sx, vertex.tan_out_y * sy};
}

// Grows `box` over the vertex point and both tangent points of `vertex`.
inline void ExtendBounds(Bounds& box, const PF_PathVertex& vertex) {
  box.min_x = std::min({box.min_x, vertex.x, vertex.tan_in_x, vertex.tan_out_x});
  box.max_x = std::max({box.max_x, vertex.x, vertex.tan_in_x, vertex.tan_out_x});
  box.min_y = std::min({box.min_y, vertex.y, vertex.tan_in_y, vertex.tan_out_y});
  box.max_y = std::max({box.max_y, vertex.y, vertex.tan_in_y, vertex.tan_out_y});
}

// Appends `vertex` to `outline`: the first vertex starts the box at its point,
// every vertex (the first included) then grows it.
inline void AppendVertex(TextOutline& outline, const PF_PathVertex& vertex) {
  if (outline.vertices.empty()) outline.bounds = {vertex.x, vertex.y, vertex.x, vertex.y};
  outline.vertices.push_back(vertex);
  ExtendBounds(outline.bounds, vertex);
}

} // namespace ravelline
