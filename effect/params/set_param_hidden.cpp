/*
 * Opens the parameter's effect stream through a handle that disposes it, sets the hidden flag, and
 * then releases the handle. A failure to open the stream returns at once.
 */
#include "params/set_param_hidden.h"

#include "host/host_handle.h"

namespace ravelline {

PF_Err SetParamHidden(HostSuiteCache& suites, PF_ParamIndex index, AEGP_EffectRefH effect, bool hidden) {
  const auto* stream_suite = suites.StreamSuite7();
  const auto* dynamic_suite = suites.DynamicStreamSuite2();
  auto stream = MakeHostHandle<AEGP_StreamRefH>(
      [stream_suite](AEGP_StreamRefH h) { return stream_suite->AEGP_DisposeStream(h); });
  const PF_Err err = stream_suite->AEGP_GetNewEffectStreamByIndex(0, effect, index, stream.out());
  if (err != PF_Err_NONE) return err;
  const PF_Err flag_err =
      dynamic_suite->AEGP_SetDynamicStreamFlag(stream.get(), AEGP_DynStreamFlag_HIDDEN, false, hidden);
  const PF_Err dispose_err = stream.Release();
  // A failure to set the flag outranks a failure to dispose the stream.
  return flag_err != PF_Err_NONE ? flag_err : dispose_err;
}

} // namespace ravelline
