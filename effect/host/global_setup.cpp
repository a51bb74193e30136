#include "host/global_setup.h"

#if defined(_WIN32)
#include <cairo.h>
#endif

#include "host/pipl.h"

namespace ravelline {
namespace {

#if defined(_WIN32)
// The Windows module links cairo statically, and such a cairo creates its
// locks lazily on first use, which is not safe when render threads get there
// together. One surface made here, before any render, creates them.
void PrepareCairo() { cairo_surface_destroy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)); }
#endif

} // namespace

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
#if defined(_WIN32)
  PrepareCairo();
#endif
  out_data->my_version = kEffectVersion;
  out_data->out_flags = kGlobalOutFlags;
  out_data->out_flags2 = kGlobalOutFlags2;
  if (in_data->appl_id == PF_APPL_ID_PREMIERE) out_data->out_flags = kObsoleteOutFlags;
  return PF_Err_NONE;
}

} // namespace ravelline
