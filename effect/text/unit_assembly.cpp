/*
 * Walks each run's placed units in order and follows each unit's linked outline list, moving every
 * outline out of the input vector into its unit.
 */
#include "text/unit_assembly.h"

#include <utility>

namespace ravelline {

std::vector<TextUnit> AssembleUnits(std::vector<TextOutline> outlines, const OutlinePlacement& placement,
                                    const std::vector<UnitRun>& runs) {
  std::vector<TextUnit> units;
  units.reserve(runs.size());
  for (const UnitRun& run : runs) {
    TextUnit& unit = units.emplace_back();
    // Counts are summed first so each unit's outline vector is reserved once before the moves.
    for (size_t k = run.first; k < run.end; ++k) unit.outline_count += placement.outline_count.at(k);
    unit.outlines.reserve(static_cast<size_t>(unit.outline_count));
    for (size_t k = run.first; k < run.end; ++k) {
      for (uint32_t o = placement.first_outline.at(k); o != OutlinePlacement::kEnd; o = placement.next_outline.at(o)) {
        unit.outlines.push_back(std::move(outlines.at(o)));
      }
    }
    unit.bounds = run.bounds;
    unit.line = run.line;
  }
  return units;
}

} // namespace ravelline
