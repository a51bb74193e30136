/*
 * Asks the host, through cached suites, for the effect's layer and its composition, then tests the
 * motion-blur bit in both flag words at once.
 */
#include "text/motion_blur_query.h"

#include "host/suite_cache.h"

namespace ravelline {

PF_Err IsMotionBlurActive(const PF_InData* in_data, bool& active) {
  HostSuiteCache suites(in_data->pica_basicP);
  AEGP_LayerFlags layer_flags = 0;
  AEGP_CompFlags comp_flags = 0;

  AEGP_LayerH layer = nullptr;
  PF_Err err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
  // A null layer returns whatever the first call gave, so a success without a layer reports 0 and
  // leaves `active` untouched.
  if (layer == nullptr) return err;

  AEGP_CompH comp = nullptr;
  if (!err) err = suites.LayerSuite14()->AEGP_GetLayerParentComp(layer, &comp);
  if (err || comp == nullptr) return err;

  err = suites.LayerSuite14()->AEGP_GetLayerFlags(layer, &layer_flags);
  if (!err) err = suites.CompSuite21()->AEGP_GetCompFlags(comp, &comp_flags);

  if ((layer_flags & comp_flags & AEGP_LayerFlag_MOTION_BLUR) != 0) active = true;
  return err;
}

} // namespace ravelline
