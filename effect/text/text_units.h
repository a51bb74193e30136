// The text model of one render: the layer's outlines read from the host and
// grouped into units of delay.
#pragma once

#include <cstdint>
#include <vector>

#include "aegp_types.h"
#include "pf_effect.h"
#include "text/text_records.h"

namespace ravelline {

// Reads the outlines of `layer` at `comp_time` (AcquireTextOutlines) and groups
// them (GroupTextOutlines) into `units`, which is expected empty and is
// replaced. Returns the first host error; grouping still runs on the outlines
// at hand, and a non-zero result marks the units unusable. A missing suite
// throws the int 516.
PF_Err BuildTextUnits(const PF_InData* in_data, AEGP_LayerH layer, A_Time comp_time, int32_t delay_mode,
                      double threshold_x, double threshold_y, double tracking, int32_t tracking_align,
                      std::vector<TextUnit>& units);

} // namespace ravelline
