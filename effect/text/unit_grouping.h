// Grouping of a layer's outlines into units of delay: placement, merges of
// neighbours, line and unit numbers and tracking offsets. Pure: no host calls.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_records.h"

namespace ravelline {

enum DelayMode : int32_t { DELAY_MODE_CHARACTERS = 1, DELAY_MODE_WORDS = 2 };

struct GroupingOptions {
  int32_t delay_mode = DELAY_MODE_CHARACTERS; // DELAY_MODE_WORDS joins words or lines; anything else is characters
  double threshold_x = 0;                     // grouping distances in outline coordinates
  double threshold_y = 0;
  double tracking = 0;        // tracking step in outline coordinates
  int32_t tracking_align = 0; // TrackingAlign; anything else sets no offsets
};

// The units of `outlines`, in reading order:
//  1. placement (counters and companions join their glyph);
//  2. two enclosure-merge passes with margins threshold_x across and down,
//     then two with threshold_y / 2 across and threshold_y down;
//  3. line numbers: a unit whose left edge is not right of the previous
//     unit's left edge starts a new line;
//  4. in word mode, words and lines merge (see MergeWordsAndLines);
//  5. unit numbers in sequence order and tracking offsets.
std::vector<TextUnit> GroupTextOutlines(std::vector<TextOutline> outlines, const GroupingOptions& options);

} // namespace ravelline
