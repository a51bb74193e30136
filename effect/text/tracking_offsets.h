// Horizontal tracking shifts of the units, line by line, for the three
// alignments of TRACKING_ALIGN.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_records.h"

namespace ravelline {

enum TrackingAlign : int32_t { TRACKING_ALIGN_LEFT = 1, TRACKING_ALIGN_CENTER = 2, TRACKING_ALIGN_RIGHT = 3 };

// Sets `state.tracking_offset` of every unit from its `line` and the step
// `tracking`: left from each line's first unit (0, t, 2t, ...), right towards
// each line's last (..., -t, 0), centre about each line's middle. Fewer than
// two units, or any other alignment, leave every offset as it is.
void SetTrackingOffsets(std::vector<TextUnit>& units, double tracking, int32_t tracking_align);

} // namespace ravelline
