// What the render driver hands to the compositing of every unit. It refers to
// the render's records, suite cache and unit sequence and owns none of them;
// `units` is the very sequence the driver ordered and sampled.
#pragma once

#include <vector>

#include "host/suite_cache.h"
#include "pf_effect.h"
#include "render/render_settings.h"
#include "text/text_records.h"

namespace ravelline {

struct RenderContext {
  PF_InData* in_data;
  PF_OutData* out_data;
  PF_ParamDef** params; // for DrawUnit
  PF_LayerDef* output;
  HostSuiteCache& suites;
  const RenderSettings& settings;
  std::vector<TextUnit>& units; // in sequence order
  A_long first;                 // the selected range of units
  A_long last;
  bool motion_blur;         // IsMotionBlurActive
  double reference_scale_x; // the layer's x scale factor at the reference time
};

} // namespace ravelline
