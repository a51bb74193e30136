// Whether the host applies motion blur to the effect's layer: switched on for
// the layer and enabled for its composition.
#pragma once

#include "pf_effect.h"

namespace ravelline {

// Sets `active` to true when the layer flags and the composition flags both
// carry motion blur (0x8); never sets it to false. Calls, in order:
// AEGP_GetEffectLayer, AEGP_GetLayerParentComp, AEGP_GetLayerFlags,
// AEGP_GetCompFlags. Without a layer, or without a composition, the code at
// hand is returned at once; a failing call skips the calls after it. Returns
// the first failing call's code, or 0. A missing suite throws the int 516.
PF_Err IsMotionBlurActive(const PF_InData* in_data, bool& active);

} // namespace ravelline
