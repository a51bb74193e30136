// The effect's parameter list as data: one row per declared parameter, in
// list order. Saved projects find their values by the disk ids, and every
// command addresses parameters by their position: never reorder rows or
// change a disk id.
#pragma once

#include <array>

#include "params/param_ids.h"
#include "pf_params.h"

namespace ravelline {

// Float slider settings; the host keeps them in single precision.
struct SliderSettings {
  PF_FpShort valid_min = 0;
  PF_FpShort valid_max = 0;
  PF_FpShort slider_min = 0;
  PF_FpShort slider_max = 0;
  PF_FpShort dephault = 0;
  A_short precision = 0;
  A_short display_flags = PF_ValueDisplayFlag_NONE;
};

// One declared parameter. Texts are the GBK (code page 936) bytes the host
// shows; "" where the row shows none.
struct ParamRow {
  ParamIndex index = INPUT_LAYER;
  PF_ParamType type = PF_Param_RESERVED;
  A_long disk_id = 0;
  const char* name = "";
  PF_ParamFlags flags = 0;
  SliderSettings slider{};    // float sliders
  const char* text = "";      // popup choices joined by '|', checkbox label, button text
  A_short num_choices = 0;    // popups
  A_short popup_default = 0;  // popups; values count from 1
  PF_Pixel color_default{};   // colours
  PF_Fixed angle_default = 0; // angles, degrees in 16.16 fixed point
};

// Every float slider reports value changes at this tolerance.
inline constexpr PF_FpShort kCurveTolerance = 0.05f;

// The parameters the effect declares: every index after the input layer.
inline constexpr int kDeclaredParamCount = PARAM_COUNT - 1;

const std::array<ParamRow, kDeclaredParamCount>& ParamTable();

} // namespace ravelline
