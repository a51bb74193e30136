// Drawing one unit's outlines into its unit world, in two passes: the fill in
// opaque white with the chosen fill rule, which replaces the world's pixels,
// and the stroke in the stroke colour and opacity, which the host composites
// in front of what the world holds.
#pragma once

#include <cairo.h>

#include <vector>

#include "pf_effect.h"
#include "text/text_records.h"

namespace ravelline {

// Starts a new path on `context` and adds every outline of `unit` as one closed
// sub-path of cubic segments, the last joining back to the first. An outline or
// vertex index outside its sequence throws std::out_of_range.
void BuildUnitPath(cairo_t* context, const TextUnit& unit);

// Draws units[position] into `destination`, an 8 bpc world at least as large as
// the unit's box plus `margin` on each side; the box corner (min_x, min_y)
// lands on pixel (margin, margin). `stroke_width` is used by the stroke pass
// only; STROKE_COLOR and STROKE_OPACITY are read from `params` in both passes.
// Returns the first error; throws the int 516 for a missing suite and
// std::out_of_range for a position outside `units`.
PF_Err DrawUnit(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], const std::vector<TextUnit>& units,
                A_long position, double stroke_width, A_long margin, PF_EffectWorld* destination, bool stroke_pass,
                A_long fill_rule);

} // namespace ravelline
