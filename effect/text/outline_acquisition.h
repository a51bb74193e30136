// Reading the glyph outlines of a text layer from the host at one composition
// time, scaled to the render resolution.
#pragma once

#include <vector>

#include "aegp_types.h"
#include "pf_effect.h"
#include "text/text_records.h"

namespace ravelline {

// Converts `comp_time` to layer time, reads every outline of `layer` there and
// appends one record per outline to `outlines` (vertices scaled by the
// downsample factors of `in_data`, bounds over vertices and tangents). The
// outlines handle is disposed exactly once on every path. Returns the first
// host error; the calls after it are skipped (the dispose excepted) and the
// records read so far stay, each outline holding the vertices it got, with
// `segment_count` equal to their number. A missing suite throws the int 516.
PF_Err AcquireTextOutlines(const PF_InData* in_data, AEGP_LayerH layer, A_Time comp_time,
                           std::vector<TextOutline>& outlines);

} // namespace ravelline
