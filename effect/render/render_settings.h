// The parameter snapshot of one render: every parameter the render uses, read
// once from `params` at the start, with lengths already in render pixels.
#pragma once

#include "host/host_units.h"
#include "pf_effect.h"

namespace ravelline {

// Tracking slider units to layer pixels.
inline constexpr double kTrackingPixelsPerUnit = 0.03900000000156;

struct RenderSettings {
  double delay_frames = 0;
  A_long order_modifier = 0;
  A_long delay_mode = 0;
  double threshold_x = 0; // x dsx (the render multiplies by the layer's scale too)
  double threshold_y = 0; // x dsy (likewise)
  double range_start = 0; // percent
  double range_end = 0;   // percent
  PF_Pixel fill_color{};  // red, green, blue replaced by the detected colour when auto_detect_fill
  bool auto_detect_fill = false;
  double stroke_width = 0;      // render pixels; 0 when a guide is shown
  bool stroke_separate = false; // false when a guide is shown
  bool hue_enable = false;
  A_long random_seed = 0;
  double tracking = 0; // render pixels
  A_long tracking_align = 0;
  A_long fill_rule = 0;
  bool show_guide = false;
  bool show_range_guide = false;
};

// A guide is shown when either guide switch is on.
inline bool GuideShown(const RenderSettings& settings) { return settings.show_guide || settings.show_range_guide; }

// Reads the snapshot: checkboxes as the low byte of their value, popups as
// 32-bit values, float sliders as 64-bit values, the colour as its four bytes.
RenderSettings ReadRenderSettings(PF_ParamDef* const params[], const PF_InData* in_data);

} // namespace ravelline
