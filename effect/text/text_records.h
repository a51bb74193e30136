// The records of the text model: outlines as the host delivers them, and the
// units of delay they are grouped into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pf_path.h"

namespace ravelline {

// Axis-aligned box in render pixels of the layer's frame (x right, y down).
// All four values exactly 0 mark an outline that grouping has already placed.
struct Bounds {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
};

// One closed outline path: `segment_count` cubic segments through `vertices`,
// the last joining back to the first.
struct TextOutline {
  int32_t segment_count = 0;
  std::vector<PF_PathVertex> vertices;
  Bounds bounds; // over every vertex and both tangent points of each
};

// A unit's render state at one time (filled by the render driver; grouping
// sets only `tracking_offset`).
struct UnitRenderState {
  double position_delta_x = 0;
  double position_delta_y = 0;
  double anchor_delta_x = 0;
  double anchor_delta_y = 0;
  double scale_ratio_x = 0;
  double scale_ratio_y = 0;
  double opacity = 0;
  double blur = 0;
  double hue_shift = 0;
  double position_x = 0;
  double position_y = 0;
  double tracking_offset = 0;
};

// A unit of delay: outlines drawn and delayed as one. Sequences of outlines and
// units are accessed with bounds-tested `.at()`.
struct TextUnit {
  int32_t outline_count = 0; // always outlines.size()
  std::vector<TextOutline> outlines;
  Bounds bounds;
  UnitRenderState state;
  UnitRenderState motion_state;
  int32_t line = 0;
  int32_t index = 0; // position in reading order; travels with the unit
};

// True for a box whose four values are exactly 0: an outline that grouping has
// already placed, or one without vertices.
inline bool IsPlacedMark(const Bounds& box) {
  return box.min_x == 0 && box.min_y == 0 && box.max_x == 0 && box.max_y == 0;
}

// True when `inner` lies in `outer` grown by mx on the left and right and by
// my at the top and bottom, edges included. Any NaN makes it false.
inline bool LiesInGrown(const Bounds& inner, const Bounds& outer, double mx, double my) {
  return inner.min_x >= outer.min_x - mx && inner.max_x <= outer.max_x + mx && inner.min_y >= outer.min_y - my &&
         inner.max_y <= outer.max_y + my;
}

// True when `inner` lies in `outer`, edges included. Any NaN makes it false.
inline bool LiesIn(const Bounds& inner, const Bounds& outer) { return LiesInGrown(inner, outer, 0, 0); }

// Appends `outline` to `unit`, keeping `outline_count` in step; the unit's box
// stays as it is.
inline void AppendOutline(TextUnit& unit, TextOutline outline) {
  unit.outlines.push_back(std::move(outline));
  ++unit.outline_count;
}

// The least box holding both: least minima, greatest maxima.
inline Bounds UnionOf(const Bounds& a, const Bounds& b) {
  return {a.min_x < b.min_x ? a.min_x : b.min_x, a.min_y < b.min_y ? a.min_y : b.min_y,
          a.max_x > b.max_x ? a.max_x : b.max_x, a.max_y > b.max_y ? a.max_y : b.max_y};
}

} // namespace ravelline
