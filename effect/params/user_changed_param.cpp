/*
 * Handles a parameter change by opening the effect reference and, only when the changed parameter
 * is DETECT_FILL_COLOR, resampling the fill colour. A null extra record or any other parameter
 * does nothing else.
 */
#include "params/user_changed_param.h"

#include "host/first_error.h"
#include "host/host_handle.h"
#include "host/suite_cache.h"
#include "params/param_ids.h"
#include "params/sample_fill_color.h"

namespace ravelline {

PF_Err UserChangedParam(PF_InData* in_data, PF_UserChangedParamExtra* extra) {
  HostSuiteCache suites(in_data->pica_basicP);
  const auto* interface_suite = suites.PFInterfaceSuite1();
  const auto* effect_suite = suites.EffectSuite3();
  auto effect = MakeHostHandle<AEGP_EffectRefH>(
      [effect_suite](AEGP_EffectRefH h) { return effect_suite->AEGP_DisposeEffect(h); });
  PF_Err err = interface_suite->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, effect.out());
  if (err == PF_Err_NONE && extra != nullptr && extra->param_index == DETECT_FILL_COLOR) {
    err = SampleFillColor(suites, effect.get());
  }
  // The release error counts only if nothing failed before it.
  KeepFirstError(err, effect.Release());
  return err;
}

} // namespace ravelline
