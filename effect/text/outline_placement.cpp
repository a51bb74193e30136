#include "text/outline_placement.h"

#include <algorithm>
#include <utility>

#include "text/box_index.h"
#include "text/unit_assembly.h"
#include "text/unit_merging.h"

namespace ravelline {
namespace {

constexpr uint32_t kNoUnit = UINT32_MAX; // BoxIndex keeps ids, and so unit numbers, below it

uint32_t NewUnit(OutlinePlacement& placement, const Bounds& box, uint32_t outline) {
  const auto unit = static_cast<uint32_t>(placement.unit_bounds.size());
  placement.unit_bounds.push_back(box);
  placement.first_outline.push_back(outline);
  placement.last_outline.push_back(outline);
  placement.outline_count.push_back(1);
  return unit;
}

void Append(OutlinePlacement& placement, uint32_t unit, uint32_t outline) {
  placement.next_outline[placement.last_outline[unit]] = outline;
  placement.last_outline[unit] = outline;
  ++placement.outline_count[unit];
}

} // namespace

OutlinePlacement PlaceOutlineBoxes(const std::vector<Bounds>& boxes) {
  const size_t count = boxes.size();
  std::vector<char> placed(count);
  std::vector<char> candidate(count);
  for (size_t i = 0; i < count; ++i) {
    placed[i] = IsPlacedMark(boxes[i]) ? 1 : 0;
    candidate[i] = !placed[i];
  }
  const BoxIndex index(boxes, candidate); // ids, and so outline numbers, stay below UINT32_MAX
  const auto unplaced = [&placed](size_t id) { return !placed[id]; };

  OutlinePlacement placement;
  placement.next_outline.assign(count, OutlinePlacement::kEnd);
  // A unit's box is always the box of one outline (the single outline, or the
  // enclosing one of a pair), so units are found through the outlines' index:
  // `unit_of_box[o]` is the unit whose box is that of outline o.
  std::vector<uint32_t> unit_of_box(count, kNoUnit);
  for (size_t i = 0; i < count; ++i) {
    if (placed[i]) continue;
    const Bounds& box = boxes[i];
    const auto outline = static_cast<uint32_t>(i);
    // Every outline before `i` has been placed by now, so an enclosing outline
    // can only come later in index order.
    const size_t enclosing = index.FirstContaining(box, i + 1, unplaced);
    if (enclosing != BoxIndex::kNone) {
      const uint32_t unit = NewUnit(placement, boxes[enclosing], static_cast<uint32_t>(enclosing));
      Append(placement, unit, outline);
      unit_of_box[enclosing] = unit;
      placed[enclosing] = 1;
      placed[i] = 1;
      continue;
    }
    uint32_t holder = kNoUnit; // the first unit in sequence order whose box holds this one
    index.ForEachContaining(box, [&](size_t id) { holder = std::min(holder, unit_of_box[id]); });
    if (holder != kNoUnit) {
      Append(placement, holder, outline);
    } else {
      unit_of_box[i] = NewUnit(placement, box, outline);
    }
    placed[i] = 1;
  }
  return placement;
}

std::vector<Bounds> BoxesOf(const std::vector<TextOutline>& outlines) {
  std::vector<Bounds> boxes;
  boxes.reserve(outlines.size());
  for (const TextOutline& outline : outlines) boxes.push_back(outline.bounds);
  return boxes;
}

std::vector<TextUnit> PlaceOutlines(std::vector<TextOutline> outlines) {
  const OutlinePlacement placement = PlaceOutlineBoxes(BoxesOf(outlines));
  return AssembleUnits(std::move(outlines), placement, RunsOf(placement));
}

} // namespace ravelline
