#include "host/global_setup.h"

#include "host/pipl.h"

namespace ravelline {

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
  out_data->my_version = kEffectVersion;
  out_data->out_flags = kGlobalOutFlags;
  out_data->out_flags2 = kGlobalOutFlags2;
  if (in_data->appl_id == PF_APPL_ID_PREMIERE) out_data->out_flags = kObsoleteOutFlags;
  return PF_Err_NONE;
}

} // namespace ravelline
