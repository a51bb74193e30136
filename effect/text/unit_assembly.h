// The units that grouping hands out, assembled once from the placement and the
// merged runs: every outline moves once into its unit.
#pragma once

#include <vector>

#include "text/outline_placement.h"
#include "text/text_records.h"
#include "text/unit_merging.h"

namespace ravelline {

// One unit per run: the outlines of the run's placed units, unit by unit and
// within each in the order they joined; their outline counts added; the run's
// box and line. Every other field is zero.
std::vector<TextUnit> AssembleUnits(std::vector<TextOutline> outlines, const OutlinePlacement& placement,
                                    const std::vector<UnitRun>& runs);

} // namespace ravelline
