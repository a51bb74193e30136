/*
 * Pipeline over outlines already read: boxes become placed units, units become runs that merge by
 * enclosure and get line numbers, then outlines move into numbered units with tracking offsets.
 */
#include "text/unit_grouping.h"

#include <utility>

#include "text/outline_placement.h"
#include "text/tracking_offsets.h"
#include "text/unit_assembly.h"
#include "text/unit_merging.h"

namespace ravelline {
namespace {

// A run whose left edge is not right of the previous run's left edge starts a
// new line; lines count from 0.
void NumberLines(std::vector<UnitRun>& runs) {
  if (runs.empty()) return;
  runs.at(0).line = 0;
  int32_t line = 0;
  for (size_t k = 0; k + 1 < runs.size(); ++k) {
    if (!(runs.at(k).bounds.min_x < runs.at(k + 1).bounds.min_x)) ++line;
    runs.at(k + 1).line = line;
  }
}

} // namespace

std::vector<TextUnit> GroupTextOutlines(std::vector<TextOutline> outlines, const GroupingOptions& options) {
  const OutlinePlacement placement = PlaceOutlineBoxes(BoxesOf(outlines));
  std::vector<UnitRun> runs = RunsOf(placement);
  // These first passes use threshold_x as the margin both across and down. Each pass merges only
  // disjoint neighbour pairs, so two passes let one run gather up to four original units.
  for (int pass = 0; pass < 2; ++pass) MergeEnclosedNeighbours(runs, options.threshold_x, options.threshold_x);
  for (int pass = 0; pass < 2; ++pass) MergeEnclosedNeighbours(runs, options.threshold_y * 0.5, options.threshold_y);
  NumberLines(runs);
  if (options.delay_mode == DELAY_MODE_WORDS) MergeWordsAndLines(runs, options.threshold_x, options.threshold_y);
  std::vector<TextUnit> units = AssembleUnits(std::move(outlines), placement, runs);
  for (size_t k = 0; k < units.size(); ++k) units.at(k).index = static_cast<int32_t>(k);
  SetTrackingOffsets(units, options.tracking, options.tracking_align);
  return units;
}

} // namespace ravelline
