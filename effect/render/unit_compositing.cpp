/*
 * Draws one text unit into a temporary 8-bit host world and composites it into the output. Each
 * step runs only while err is still PF_Err_NONE, in this order: clear, first draw pass, recolour,
 * stroke pass, blur, hue shift, guide paints, then transform_world with the unit's matrices. The
 * result of world.Release() is combined with err by KeepFirstError before returning.
 */
#include "render/unit_compositing.h"

#include "draw/unit_drawing.h"
#include "host/first_error.h"
#include "host/host_handle.h"
#include "render/pixel_ops.h"
#include "render/unit_matrices.h"
#include "render/unit_state.h"

namespace ravelline {
namespace {

AEGP_IterateGenericFunc UnitGuidePainter(int32_t index) {
  static constexpr AEGP_IterateGenericFunc kPainters[] = {PaintColumnRed, PaintColumnGreen, PaintColumnBlue,
                                                          PaintColumnMagenta, PaintColumnYellow};
  // Guide colours cycle by unit index. Index 7 gives kPainters[2], the blue painter.
  return kPainters[index % 5];
}

PF_Err PaintWorld(HostSuiteCache& suites, PF_EffectWorld& world, AEGP_IterateGenericFunc painter) {
  // Calls the painter once per column of the world, with the world itself as its refcon.
  return suites.IterateSuite1()->AEGP_IterateGeneric(world.width, &world, painter);
}

} // namespace

PF_Err CompositeUnit(RenderContext& context, int p, bool& stop) {
  const TextUnit& unit = context.units.at(size_t(p));
  const UnitRenderState& a = unit.state;
  const RenderSettings& settings = context.settings;
  const UnitWorldSize size = UnitWorldSizeFor(unit.bounds, settings.stroke_width, a.blur);
  // A box that rounds to no pixels is skipped with no error, and stop is left alone.
  if (size.width < 1 || size.height < 1) return PF_Err_NONE;

  HostSuiteCache& suites = context.suites;
  PF_InData* in_data = context.in_data;
  const auto* world_suite = suites.WorldSuite3();
  auto world = MakeHostHandle<AEGP_WorldH>([world_suite](AEGP_WorldH h) { return world_suite->AEGP_Dispose(h); });
  PF_Err err = world_suite->AEGP_New(0, AEGP_WorldType_8, size.width, size.height, world.out());
  // With no world there is nothing to draw into, so stop asks the caller to end.
  if (!world) {
    stop = true;
    return err;
  }

  PF_EffectWorld pixels{};
  if (err == PF_Err_NONE) err = world_suite->AEGP_FillOutPFEffectWorld(world.get(), &pixels);
  // A null colour and a null rect clear the whole world, so areas that no pass draws stay black
  // and clear.
  if (err == PF_Err_NONE) err = in_data->utils->fill(in_data->effect_ref, nullptr, nullptr, &pixels);

  // Without stroke_separate, DrawUnit runs here with its flag false, before recolouring. With it
  // on, only the later stroke pass draws.
  if (err == PF_Err_NONE && !settings.stroke_separate) {
    PF_EffectWorld destination = pixels;
    err = DrawUnit(in_data, context.out_data, context.params, context.units, p, settings.stroke_width, size.margin,
                   &destination, false, settings.fill_rule);
  }
  if (err == PF_Err_NONE) {
    // The colour is copied because settings is const, while iterate takes a non-const refcon.
    // Source and destination are both pixels, so the recolouring happens in place.
    PF_Pixel fill_color = settings.fill_color;
    err = suites.Iterate8Suite1()->iterate(in_data, 0, pixels.height, &pixels, nullptr, &fill_color, RecolorCoverage,
                                           &pixels);
  }
  // This pass runs after RecolorCoverage, so what it draws is not recoloured.
  if (err == PF_Err_NONE && settings.stroke_width != 0) {
    PF_EffectWorld destination = pixels;
    err = DrawUnit(in_data, context.out_data, context.params, context.units, p, settings.stroke_width, size.margin,
                   &destination, true, settings.fill_rule);
  }
  if (err == PF_Err_NONE && a.blur > 0) {
    // The unit world holds straight colour (black where nothing is drawn):
    // the host blurs it premultiplied, so the edges keep the unit's colour.
    err = world_suite->AEGP_FastBlur(a.blur, PF_MF_Alpha_STRAIGHT, PF_Quality_HI, world.get());
  }
  if (err == PF_Err_NONE && settings.hue_enable) {
    HueRotateRefcon refcon{pixels, pixels, a.hue_shift};
    // The refcon names pixels as both source and destination, so hue rotates in place by the
    // unit's own hue_shift.
    err = suites.IterateSuite1()->AEGP_IterateGeneric(pixels.width, &refcon, HueRotateColumn);
  }
  if (err == PF_Err_NONE && settings.show_range_guide) {
    // Units whose index lies in [first, last) paint green, and the rest paint red.
    const bool selected = context.first <= unit.index && unit.index < context.last;
    err = PaintWorld(suites, pixels, selected ? PaintColumnGreen : PaintColumnRed);
  }
  if (err == PF_Err_NONE && settings.show_guide) err = PaintWorld(suites, pixels, UnitGuidePainter(unit.index));

  if (err == PF_Err_NONE) {
    const UnitMatrices m = BuildUnitMatrices(unit.bounds, size.margin, a, unit.motion_state, context.reference_scale_x);
    // Under motion blur transform_world gets both matrices, M2 first. Otherwise it gets M1 alone.
    const PF_FloatMatrix matrices[2] = {m.m2, m.m1};
    PF_CompositeMode mode{};
    mode.xfer = PF_Xfer_IN_FRONT;
    mode.rand_seed = 0;
    // CompositeOpacity clamps the state's opacity to 0..255 and truncates it.
    mode.opacity = CompositeOpacity(a.opacity);
    mode.rgb_only = false;
    mode.opacitySu = 0;
    // The output's extent_hint is passed as the destination rect, which limits what
    // transform_world writes.
    err = in_data->utils->transform_world(in_data->effect_ref, in_data->quality, PF_MF_Alpha_STRAIGHT, in_data->field,
                                          &pixels, &mode, nullptr, context.motion_blur ? matrices : &m.m1,
                                          context.motion_blur ? 2 : 1, true, &context.output->extent_hint,
                                          context.output);
  }
  KeepFirstError(err, world.Release());
  return err;
}

} // namespace ravelline
