/*
 * Reads outlines from the host and then moves them into pure grouping; its units replace the
 * output even when reading failed.
 */
#include "text/text_units.h"

#include <utility>

#include "text/outline_acquisition.h"
#include "text/unit_grouping.h"

namespace ravelline {

PF_Err BuildTextUnits(const PF_InData* in_data, AEGP_LayerH layer, A_Time comp_time, int32_t delay_mode,
                      double threshold_x, double threshold_y, double tracking, int32_t tracking_align,
                      std::vector<TextUnit>& units) {
  std::vector<TextOutline> outlines;
  const PF_Err err = AcquireTextOutlines(in_data, layer, comp_time, outlines);
  // The options are built in GroupingOptions field order: mode, thresholds, tracking, alignment.
  units = GroupTextOutlines(std::move(outlines), {delay_mode, threshold_x, threshold_y, tracking, tracking_align});
  return err;
}

} // namespace ravelline
