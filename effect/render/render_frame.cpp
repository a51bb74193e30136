#include "render/render_frame.h"

namespace ravelline {

PF_Err RenderFrame(PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*) { return PF_Err_NONE; }

} // namespace ravelline
