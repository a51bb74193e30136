/*
 * Refreshes the effect's parameter UI. On a call where IS_INIT is still 0, it samples the fill
 * colour and sets that latch. It then disables FILL_COLOR and DETECT_FILL_COLOR when
 * AUTO_DETECT_FILL is 1, and applies the hidden states listed in kVisibility. Each step runs only
 * while no earlier step has failed, and the effect reference is released last, keeping the first
 * error.
 */
#include "params/update_params_ui.h"

#include <array>

#include "host/first_error.h"
#include "host/host_handle.h"
#include "host/suite_cache.h"
#include "params/param_ids.h"
#include "params/sample_fill_color.h"
#include "params/set_param_hidden.h"

namespace ravelline {
namespace {

// One row of the hidden state that is applied to a parameter stream on every call.
struct Visibility {
  ParamIndex param;
  bool hidden;
};

// Shown explicitly too, so a project whose stored state hides them shows them again.
constexpr Visibility kVisibility[] = {
    {BOUNDS_LEFT, true}, {BOUNDS_TOP, true}, {BOUNDS_RIGHT, true},     {BOUNDS_BOTTOM, true},
    {IS_INIT, true},     {BLUR, false},      {HUE_GROUP_START, false},
};

// Turns the hidden first-use latch on through its stream.
PF_Err LatchInitialised(HostSuiteCache& suites, AEGP_EffectRefH effect) {
  const auto* stream_suite = suites.StreamSuite9();
  auto stream = MakeHostHandle<AEGP_StreamRefH>(
      [stream_suite](AEGP_StreamRefH h) { return stream_suite->AEGP_DisposeStream(h); });
  PF_Err err = stream_suite->AEGP_GetNewEffectStreamByIndex(0, effect, IS_INIT, stream.out());
  if (err == PF_Err_NONE) {
    AEGP_StreamValue2 value{};
    value.streamH = nullptr;
    // Writing 1.0 makes later calls read a nonzero IS_INIT, so they skip sampling.
    value.val.one_d = 1.0;
    err = stream_suite->AEGP_SetStreamValue(0, stream.get(), &value);
  }
  // The stream is disposed even after a failure, but its error counts only when setting the value
  // succeeded.
  KeepFirstError(err, stream.Release());
  return err;
}

void SetDisabled(PF_ParamDef& def, bool disabled) {
  if (disabled) {
    def.ui_flags |= PF_PUI_DISABLED;
  } else {
    def.ui_flags &= ~PF_PUI_DISABLED;
  }
}

} // namespace

PF_Err UpdateParamsUI(PF_InData* in_data, PF_ParamDef* params[]) {
  HostSuiteCache suites(in_data->pica_basicP);

  // UI changes are made on copies; the host's records are only read.
  std::array<PF_ParamDef, PARAM_COUNT> copies{};
  for (int i = 0; i < PARAM_COUNT; ++i) copies[size_t(i)] = *params[i];

  const auto* interface_suite = suites.PFInterfaceSuite1();
  const auto* effect_suite = suites.EffectSuite2();
  auto effect = MakeHostHandle<AEGP_EffectRefH>(
      [effect_suite](AEGP_EffectRefH h) { return effect_suite->AEGP_DisposeEffect(h); });
  PF_Err err = interface_suite->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, effect.out());

  // Sampling runs before the latch is set, so a failed sample leaves IS_INIT at 0 and the next
  // call tries again.
  if (params[IS_INIT]->u.bd.value == 0 && err == PF_Err_NONE) {
    err = SampleFillColor(suites, effect.get());
    if (err == PF_Err_NONE) err = LatchInitialised(suites, effect.get());
  }

  if (err == PF_Err_NONE) {
    const bool automatic = params[AUTO_DETECT_FILL]->u.bd.value == 1;
    SetDisabled(copies[FILL_COLOR], automatic);
    SetDisabled(copies[DETECT_FILL_COLOR], automatic);
    const auto* ui_suite = suites.ParamUtilsSuite3();
    err = ui_suite->PF_UpdateParamUI(in_data->effect_ref, FILL_COLOR, &copies[FILL_COLOR]);
    if (err == PF_Err_NONE) {
      err = ui_suite->PF_UpdateParamUI(in_data->effect_ref, DETECT_FILL_COLOR, &copies[DETECT_FILL_COLOR]);
    }
    // Rows are applied in table order, and the first failure stops the rest.
    for (const Visibility& row : kVisibility) {
      if (err != PF_Err_NONE) break;
      err = SetParamHidden(suites, row.param, effect.get(), row.hidden);
    }
  }

  KeepFirstError(err, effect.Release());
  return err;
}

} // namespace ravelline
