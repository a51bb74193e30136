/*
 * Reads the effect's parameters once into a RenderSettings snapshot, multiplying pixel lengths by
 * the host's downsample factors so the render works in render pixels. When a guide is shown, the
 * stroke is also switched off.
 */
#include "render/render_settings.h"

#include "params/param_ids.h"

namespace ravelline {
namespace {

bool Checkbox(PF_ParamDef* const params[], ParamIndex index) { return A_u_char(params[index]->u.bd.value) != 0; }
A_long Popup(PF_ParamDef* const params[], ParamIndex index) { return params[index]->u.pd.value; }
double Slider(PF_ParamDef* const params[], ParamIndex index) { return params[index]->u.fs_d.value; }

} // namespace

RenderSettings ReadRenderSettings(PF_ParamDef* const params[], const PF_InData* in_data) {
  // Horizontal lengths (threshold_x, stroke width, tracking) take dsx and threshold_y takes dsy.
  // Percentages, the seed and the popups are left unscaled.
  const double dsx = DownsampleFactor(in_data->downsample_x);
  const double dsy = DownsampleFactor(in_data->downsample_y);

  RenderSettings settings;
  settings.delay_frames = Slider(params, DELAY_FRAMES);
  settings.order_modifier = Popup(params, ORDER_MODIFIER);
  settings.delay_mode = Popup(params, DELAY_MODE);
  settings.threshold_x = Slider(params, THRESHOLD_X) * dsx;
  settings.threshold_y = Slider(params, THRESHOLD_Y) * dsy;
  settings.range_start = Slider(params, RANGE_START);
  settings.range_end = Slider(params, RANGE_END);
  settings.fill_color = params[FILL_COLOR]->u.cd.value;
  settings.auto_detect_fill = Checkbox(params, AUTO_DETECT_FILL);
  settings.stroke_width = Slider(params, STROKE_WIDTH) * dsx;
  settings.stroke_separate = Checkbox(params, STROKE_SEPARATE);
  settings.hue_enable = Checkbox(params, HUE_ENABLE);
  // The float slider value is cut toward zero by the conversion, so 3.7 gives seed 3.
  settings.random_seed = A_long(Slider(params, RANDOM_SEED));
  settings.tracking = Slider(params, TRACKING) * kTrackingPixelsPerUnit * dsx;
  settings.tracking_align = Popup(params, TRACKING_ALIGN);
  settings.fill_rule = Popup(params, FILL_RULE);
  settings.show_guide = Checkbox(params, SHOW_GUIDE);
  settings.show_range_guide = Checkbox(params, SHOW_RANGE_GUIDE);
  // With the stroke width at 0 and stroke_separate off, CompositeUnit draws only its first pass,
  // skips the stroke pass, and sizes the unit world without a stroke margin.
  if (GuideShown(settings)) {
    settings.stroke_width = 0;
    settings.stroke_separate = false;
  }
  return settings;
}

} // namespace ravelline
