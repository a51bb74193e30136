#include "draw/unit_drawing.h"

#include "draw/cairo_canvas.h"
#include "draw/effect_world.h"
#include "host/suite_cache.h"
#include "params/param_ids.h"
#include "pf_suites.h"

namespace ravelline {
namespace {

void AddOutline(cairo_t* context, const TextOutline& outline) {
  const size_t n = outline.segment_count > 0 ? size_t(outline.segment_count) : 0;
  for (size_t j = 0; j < n; ++j) {
    const PF_PathVertex& p = outline.vertices.at(j);
    const PF_PathVertex& q = outline.vertices.at((j + 1) % n);
    if (j == 0) cairo_move_to(context, p.x, p.y);
    cairo_curve_to(context, p.tan_out_x, p.tan_out_y, q.tan_in_x, q.tan_in_y, q.x, q.y);
  }
  cairo_close_path(context);
}

// The stroke pass after drawing: copy the canvas into a temporary world and let
// the host composite it in front of the destination. The copy holds straight
// colour, and the host is told so: taken for premultiplied colour, every
// partly transparent stroke pixel would come out too bright. `err` is the
// colour query's result; the temporary world is given back on every way out.
PF_Err CompositeStroke(PF_InData* in_data, PF_OutData* out_data, Cairo& canvas, HostSuiteCache& suites,
                       PF_EffectWorld* destination, PF_Err err) {
  PE_EffectWorld stroke(in_data, out_data);
  if (err != PF_Err_NONE) return err;
  if (const PF_Err init = stroke.Init(destination->width, destination->height); init != PF_Err_NONE) return init;
  if (canvas.UpdateStatus() != CAIRO_STATUS_SUCCESS) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  if (const PF_Err copied = canvas.Copy(stroke.GetWorld(), suites); copied != PF_Err_NONE) return copied;
  const PF_CompositeMode in_front{PF_Xfer_IN_FRONT, 0, 255, false, 0};
  return suites.WorldTransformSuite1()->transfer_rect(in_data->effect_ref, in_data->quality, PF_MF_Alpha_STRAIGHT,
                                                      in_data->field, &destination->extent_hint, stroke.GetWorld(),
                                                      &in_front, nullptr, 0, 0, destination);
}

} // namespace

void BuildUnitPath(cairo_t* context, const TextUnit& unit) {
  cairo_new_path(context);
  for (A_long c = 0; c < unit.outline_count; ++c) AddOutline(context, unit.outlines.at(size_t(c)));
}

PF_Err DrawUnit(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], const std::vector<TextUnit>& units,
                A_long position, double stroke_width, A_long margin, PF_EffectWorld* destination, bool stroke_pass,
                A_long fill_rule) {
  HostSuiteCache suites(in_data->pica_basicP);

  PF_PixelFloat stroke_color{};
  const PF_Err err = suites.ColorParamSuite1()->PF_GetFloatingPointColorFromColorDef(
      in_data->effect_ref, params[STROKE_COLOR], &stroke_color);
  stroke_color.alpha = float(params[STROKE_OPACITY]->u.fs_d.value * 0.01);

  Cairo canvas(destination->width, destination->height, in_data, out_data);
  if (!canvas.valid()) return PF_Err_OUT_OF_MEMORY;
  cairo_t* context = canvas.context();

  cairo_save(context);
  if (fill_rule == 1) {
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
  } else if (fill_rule == 2) {
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_EVEN_ODD);
  } // any other value keeps cairo's default, non-zero winding
  cairo_identity_matrix(context);
  const TextUnit& unit = units.at(size_t(position)); // a negative position wraps and throws too
  cairo_translate(context, -unit.bounds.min_x, -unit.bounds.min_y);
  cairo_translate(context, margin, margin);
  if (stroke_pass) {
    cairo_set_line_width(context, stroke_width);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_SQUARE);
    cairo_set_source_rgba(context, stroke_color.red, stroke_color.green, stroke_color.blue, stroke_color.alpha);
  }
  BuildUnitPath(context, unit);
  if (canvas.UpdateStatus() != CAIRO_STATUS_SUCCESS) {
    cairo_restore(context);
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  if (stroke_pass) {
    cairo_stroke(context);
  } else {
    cairo_fill(context);
  }
  cairo_restore(context);

  if (stroke_pass) return CompositeStroke(in_data, out_data, canvas, suites, destination, err);
  return err != PF_Err_NONE ? err : canvas.Copy(destination, suites);
}

} // namespace ravelline
