// Placement of outlines into units: a glyph's counters and small companions
// join the glyph, whatever order the host lists them in.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_records.h"

namespace ravelline {

// Which outlines each unit holds, in the order they joined, and the unit's box:
// units in the order they were created; each unit's outlines as a list
// threaded through `next_outline`.
struct OutlinePlacement {
  static constexpr uint32_t kEnd = UINT32_MAX;
  std::vector<Bounds> unit_bounds;
  std::vector<uint32_t> first_outline; // per unit
  std::vector<uint32_t> last_outline;  // per unit
  std::vector<int32_t> outline_count;  // per unit
  std::vector<uint32_t> next_outline;  // per outline: the next outline of its unit, or kEnd
};

// Places the outlines whose boxes are `boxes`. For each outline in index order
// whose box is not all zero (an all-zero box marks an outline already placed,
// or one without vertices):
//  - pair: the first other unplaced outline, in index order, whose box holds
//    this one's makes a new unit [enclosing, this] with the enclosing box;
//  - join: otherwise the first unit, in sequence order, whose box holds this
//    one's takes it (the unit's box stays);
//  - single: otherwise a new unit of this outline alone, with its box.
// Boxes hold each other edges included. Candidates are found through a grid
// over the boxes, so the result is that of the search over every outline and
// every unit, at near-linear cost.
OutlinePlacement PlaceOutlineBoxes(const std::vector<Bounds>& boxes);

// The boxes of `outlines`, in their order.
std::vector<Bounds> BoxesOf(const std::vector<TextOutline>& outlines);

// The units of the placement of `outlines`, each holding its outlines.
std::vector<TextUnit> PlaceOutlines(std::vector<TextOutline> outlines);

} // namespace ravelline
