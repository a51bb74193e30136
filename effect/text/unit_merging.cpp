/*
 * Runs are ranges [first, end) of consecutive placed units with a combined box; RunsOf makes one
 * per unit and the merges fold neighbours together in place, keeping sequence order.
 */
#include "text/unit_merging.h"

#include <utility>

namespace ravelline {
std::vector<UnitRun> RunsOf(const OutlinePlacement& placement) {
  std::vector<UnitRun> runs;
  runs.reserve(placement.unit_bounds.size());
  for (size_t k = 0; k < placement.unit_bounds.size(); ++k) {
    const auto unit = static_cast<uint32_t>(k); // units are fewer than outlines, numbered below UINT32_MAX
    runs.push_back({placement.unit_bounds[k], unit, unit + 1, 0});
  }
  return runs;
}

void MergeRun(UnitRun& run, const UnitRun& next) {
  run.end = next.end;
  run.bounds = UnionOf(run.bounds, next.bounds);
}

bool LiesWithinGrown(const Bounds& p, const Bounds& n, double mx, double my) {
  return LiesInGrown(p, n, mx, my) || LiesInGrown(n, p, mx, my);
}

void MergeEnclosedNeighbours(std::vector<UnitRun>& runs, double mx, double my) {
  size_t kept = 0;
  size_t k = 0;
  while (k < runs.size()) {
    UnitRun run = runs.at(k);
    // Either box may hold the other. A merged pair is not tested again in the same pass, so a
    // longer chain needs another call.
    if (k + 1 < runs.size() && LiesWithinGrown(run.bounds, runs.at(k + 1).bounds, mx, my)) {
      MergeRun(run, runs.at(k + 1));
      k += 2;
    } else {
      k += 1;
    }
    runs.at(kept++) = run;
  }
  runs.resize(kept);
}

void MergeWordsAndLines(std::vector<UnitRun>& runs, double threshold_x, double threshold_y) {
  if (runs.empty()) return;
  size_t last = 0; // the run the next one may join
  for (size_t k = 1; k < runs.size(); ++k) {
    const Bounds& p = runs.at(last).bounds;
    const Bounds& n = runs.at(k).bounds;
    // A run starts anew when it begins lower than threshold_y below the kept run or at or past its
    // right edge plus threshold_x; example: max_x 100 and threshold 5 join min_x 104 but not 105.
    // A join grows `p` for the next test.
    if (n.min_y > p.max_y + threshold_y || n.min_x >= p.max_x + threshold_x) {
      runs.at(++last) = runs.at(k);
    } else {
      MergeRun(runs.at(last), runs.at(k));
    }
  }
  runs.resize(last + 1);
}

} // namespace ravelline
