// Merges of neighbouring units: shapes lying within a neighbour's grown box,
// and glyphs joining into words or lines.
//
// A merge appends the next unit to the one before it, so every merged unit is
// a run of consecutive placed units. The merge passes work on the runs (box,
// range, line); the units are assembled once at the end (unit_assembly.h), so
// each outline moves once, however many merges it took part in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/outline_placement.h"
#include "text/text_records.h"

namespace ravelline {

// The placed units first .. end-1 merged into one, with its box and line.
struct UnitRun {
  Bounds bounds;
  uint32_t first = 0;
  uint32_t end = 0;
  int32_t line = 0;
};

// One run per placed unit.
std::vector<UnitRun> RunsOf(const OutlinePlacement& placement);

// Merging run k+1 into run k: the range extends and the box becomes the union
// (least minima, greatest maxima); the line of run k stays.
void MergeRun(UnitRun& run, const UnitRun& next);

// True when either box lies in the other grown by `mx` across and `my` down.
bool LiesWithinGrown(const Bounds& p, const Bounds& n, double mx, double my);

// One pass from the first run: run k and run k+1 merge when either lies in the
// other grown by the margins; the walk then moves on to the run after the
// merged one, so a merged run meets its new neighbour only in a later pass.
void MergeEnclosedNeighbours(std::vector<UnitRun>& runs, double mx, double my);

// Word and line merge: a run joins the one before it (grown by every earlier
// join) unless its top lies more than `threshold_y` below that run's bottom or
// its left edge lies at or beyond that run's right edge plus `threshold_x`.
void MergeWordsAndLines(std::vector<UnitRun>& runs, double threshold_x, double threshold_y);

} // namespace ravelline
