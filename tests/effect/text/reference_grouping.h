// Grouping written step by step the straightforward way: placement searches
// every outline and every unit, marking placed outlines by zeroing their box,
// and merges remove units one at a time. Quadratic; the oracle for the indexed
// placement and the linear merge passes.
#pragma once

#include <vector>

#include "text/text_records.h"
#include "text/tracking_offsets.h"
#include "text/unit_grouping.h"

namespace ravelline_test {

// Outlines come by value, so zeroing their boxes changes only this copy. An unplaced outline first
// looks for another unplaced outline whose box holds it; the first match forms a two-outline unit
// with the container listed first and the container's box as the unit's bounds. Failing that, the
// first unit whose bounds hold the outline takes it; otherwise the outline starts a unit of its
// own.
inline std::vector<ravelline::TextUnit> ReferencePlaceOutlines(std::vector<ravelline::TextOutline> outlines) {
  using namespace ravelline;
  std::vector<TextUnit> units;
  for (size_t i = 0; i < outlines.size(); ++i) {
    const Bounds b = outlines[i].bounds;
    // Boxes zeroed below are recognised by IsPlacedMark and skipped, including outlines taken as
    // containers before their own turn.
    if (IsPlacedMark(b)) continue;
    bool placed = false;
    // Outlines are searched before units, so an outline held both by an unplaced outline and by an
    // existing unit pairs with the outline.
    for (size_t j = 0; j < outlines.size() && !placed; ++j) {
      const Bounds a = outlines[j].bounds;
      if (j == i || IsPlacedMark(a) || !LiesIn(b, a)) continue;
      TextUnit unit;
      unit.outline_count = 2;
      unit.outlines = {outlines[j], outlines[i]};
      unit.bounds = a;
      units.push_back(unit);
      outlines[j].bounds = {};
      outlines[i].bounds = {};
      placed = true;
    }
    for (size_t k = 0; k < units.size() && !placed; ++k) {
      if (!LiesIn(b, units[k].bounds)) continue;
      units[k].outlines.push_back(outlines[i]);
      units[k].outline_count += 1;
      outlines[i].bounds = {};
      placed = true;
    }
    if (placed) continue;
    TextUnit unit;
    unit.outline_count = 1;
    unit.outlines = {outlines[i]};
    unit.bounds = b;
    units.push_back(unit);
    outlines[i].bounds = {};
  }
  return units;
}

// Appends unit k + 1's outlines to unit k, widens k's bounds to the union and erases k + 1, which
// must exist; the units after it shift down by one.
inline void ReferenceMerge(std::vector<ravelline::TextUnit>& units, size_t k) {
  ravelline::TextUnit& unit = units[k];
  const ravelline::TextUnit& next = units[k + 1];
  unit.outline_count += next.outline_count;
  unit.outlines.insert(unit.outlines.end(), next.outlines.begin(), next.outlines.end());
  unit.bounds = ravelline::UnionOf(unit.bounds, next.bounds);
  units.erase(units.begin() + std::ptrdiff_t(k + 1));
}

// True when p lies within n grown by mx on each side horizontally and by my vertically; any NaN
// comparison makes it false.
inline bool ReferenceLiesInGrown(const ravelline::Bounds& p, const ravelline::Bounds& n, double mx, double my) {
  return p.min_x >= n.min_x - mx && p.max_x <= n.max_x + mx && p.min_y >= n.min_y - my && p.max_y <= n.max_y + my;
}

inline void ReferenceEnclosurePass(std::vector<ravelline::TextUnit>& units, double mx, double my) {
  // After a merge the loop still advances, so the merged unit is not rechecked against its new
  // neighbour in the same pass; the caller runs two passes.
  for (size_t k = 0; k + 1 < units.size(); ++k) {
    const ravelline::Bounds p = units[k].bounds;
    const ravelline::Bounds n = units[k + 1].bounds;
    if (ReferenceLiesInGrown(p, n, mx, my) || ReferenceLiesInGrown(n, p, mx, my)) ReferenceMerge(units, k);
  }
}

inline std::vector<ravelline::TextUnit> ReferenceGroupTextOutlines(std::vector<ravelline::TextOutline> outlines,
                                                                   const ravelline::GroupingOptions& options) {
  using namespace ravelline;
  std::vector<TextUnit> units = ReferencePlaceOutlines(std::move(outlines));
  // Horizontal passes grow boxes by threshold_x both ways; vertical passes grow them by half of
  // threshold_y horizontally and by threshold_y vertically.
  for (int pass = 0; pass < 2; ++pass) ReferenceEnclosurePass(units, options.threshold_x, options.threshold_x);
  for (int pass = 0; pass < 2; ++pass) ReferenceEnclosurePass(units, options.threshold_y * 0.5, options.threshold_y);
  int32_t line = 0;
  // A unit starts a new line when its min_x is not right of the previous unit's, which includes
  // equal values and NaN; unit 0's line is left as it was.
  for (size_t k = 0; k + 1 < units.size(); ++k) {
    if (!(units[k].bounds.min_x < units[k + 1].bounds.min_x)) line += 1;
    units[k + 1].line = line;
  }
  // In delay mode 2 neighbours merge unless the next one starts below p.max_y + threshold_y or at
  // or past p.max_x + threshold_x. After a merge k stays put, so the merged unit meets its new
  // neighbour; the number of steps is capped at the starting unit count.
  if (options.delay_mode == 2) {
    size_t k = 0;
    const size_t passes = units.size();
    for (size_t pass = 0; pass < passes && k + 1 < units.size(); ++pass) {
      const Bounds p = units[k].bounds;
      const Bounds n = units[k + 1].bounds;
      if (n.min_y > p.max_y + options.threshold_y || n.min_x >= p.max_x + options.threshold_x) {
        k += 1;
      } else {
        ReferenceMerge(units, k);
      }
    }
  }
  // Indices follow the final order and are set before the tracking offsets.
  for (size_t k = 0; k < units.size(); ++k) units[k].index = int32_t(k);
  SetTrackingOffsets(units, options.tracking, options.tracking_align); // tabled on its own
  return units;
}

} // namespace ravelline_test
