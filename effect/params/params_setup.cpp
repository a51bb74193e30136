/*
 * Turns each table row into the host's parameter record and adds the records one at a time.
 * ParamDefFromRow zeroes the whole record first, then sets the disk id, type, flags and name, and
 * fills only the union member for the row's type. Its popup, checkbox and button pointers point
 * into the table's static strings rather than into copies.
 */
#include "params/params_setup.h"

#include <cstring>

namespace ravelline {
namespace {

// At most 32 bytes are copied, and the field's last byte is always the terminator.
void CopyName(const char* name, A_char (&field)[PF_MAX_PARAM_NAME_LEN + 1]) {
  // Only the name's bytes are copied. For a shorter name, the terminator comes from the zero fill
  // that ParamDefFromRow does before calling this.
  std::memcpy(field, name, strnlen(name, sizeof(field)));
  field[sizeof(field) - 1] = '\0';
}

void SetFloatSlider(const SliderSettings& slider, PF_FloatSliderDef* fs) {
  fs->value = slider.dephault;
  fs->valid_min = slider.valid_min;
  fs->valid_max = slider.valid_max;
  fs->slider_min = slider.slider_min;
  fs->slider_max = slider.slider_max;
  fs->dephault = slider.dephault;
  fs->precision = slider.precision;
  fs->display_flags = slider.display_flags;
  fs->curve_tolerance = kCurveTolerance;
}

} // namespace

PF_ParamDef ParamDefFromRow(const ParamRow& row) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof(def));
  def.uu.id = row.disk_id;
  def.param_type = row.type;
  def.flags = row.flags;
  CopyName(row.name, def.name);
  switch (row.type) {
  case PF_Param_FLOAT_SLIDER:
    SetFloatSlider(row.slider, &def.u.fs_d);
    break;
  case PF_Param_POPUP:
    def.u.pd.value = row.popup_default;
    def.u.pd.dephault = row.popup_default;
    def.u.pd.num_choices = row.num_choices;
    def.u.pd.u.namesptr = row.text;
    break;
  case PF_Param_CHECKBOX:
    // Checkboxes start unchecked; the table has no checkbox default.
    def.u.bd.value = 0;
    def.u.bd.dephault = 0;
    def.u.bd.u.nameptr = row.text;
    break;
  case PF_Param_COLOR:
    def.u.cd.value = row.color_default;
    def.u.cd.dephault = row.color_default;
    break;
  case PF_Param_BUTTON:
    def.u.button_d.value = 0;
    def.u.button_d.u.namesptr = row.text;
    break;
  case PF_Param_ANGLE:
    def.u.ad.value = row.angle_default;
    def.u.ad.dephault = row.angle_default;
    break;
  default: // group starts and ends carry nothing more
    break;
  }
  return def;
}

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
  for (const ParamRow& row : ParamTable()) {
    PF_ParamDef def = ParamDefFromRow(row);
    if (const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def); err != PF_Err_NONE) return err;
  }
  // This count includes the input layer, so it is 42 while the loop adds 41 rows.
  out_data->num_params = PARAM_COUNT;
  return PF_Err_NONE;
}

} // namespace ravelline
