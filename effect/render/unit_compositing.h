#pragma once

#include "render/render_context.h"

namespace ravelline {

// Brings the unit at position `p` into the output: a world just large enough
// for it, its fill and stroke, colour, blur, hue and guide colours, placed by
// the host's transform_world with one matrix, or two under motion blur.
// `stop` is set when the host cannot make the unit's world.
PF_Err CompositeUnit(RenderContext& context, int p, bool& stop);

} // namespace ravelline
