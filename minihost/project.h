// The project the stand-in host keeps: one composition, one layer, one effect
// instance. Scene files load into it and save from it; values the module writes
// through parameter streams land here.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "minihost/animated.h"
#include "pf_params.h"

namespace minihost {

using Vec2 = std::array<double, 2>;
using Vec3 = std::array<double, 3>;
using Rgba = std::array<double, 4>; // alpha, red, green, blue on 0..1

// How a composition counts time: A_Time values in ticks of 1 / `scale`
// seconds, one frame every `frame_ticks` ticks.
struct TimeBase {
  A_u_long scale = 3000;    // ticks a second
  A_long frame_ticks = 100; // ticks a frame
};

struct Composition {
  int width = 1280;
  int height = 720;
  double frame_rate = 30.0;
  // The composition's own time base. Unset, the host derives one from
  // `frame_rate` (minihost/time_base.h); set, frames are timed by it and
  // `frame_rate` is its rate (the scene loader keeps the two in step).
  std::optional<TimeBase> time_base;
  double duration = 3.0; // seconds
  bool motion_blur = false;
  double shutter_angle = 180.0; // degrees
  double shutter_phase = -90.0; // degrees
  std::array<uint8_t, 3> background{0, 0, 0};
  bool transparent = false; // the frame starts from transparent black instead of the background colour
  int current_frame = 0;    // where the host stands outside renders (UI commands, upstream renders)
};

enum class Justification { kLeft, kCenter, kRight };
enum class LayerType { kText, kSolid };

struct Layer {
  LayerType type = LayerType::kText;
  // Text layers.
  std::string text = "Ravelline";
  std::string font = "DejaVu Sans"; // family name or a font file path
  double font_size = 96.0;          // pixels
  std::array<uint8_t, 3> fill_color{255, 255, 255};
  Justification justification = Justification::kCenter;
  double line_spacing = 1.2; // multiple of the font size
  // Solid layers.
  int solid_width = 400;
  int solid_height = 200;
  std::array<uint8_t, 3> solid_color{255, 255, 255};
  // Timing: layer time = (comp time - in_point) / time_stretch.
  double in_point = 0.0; // seconds
  double time_stretch = 1.0;
  bool motion_blur = false;
  // The layer frame of a text layer reaches at least this many pixels beyond
  // its glyphs to the right and below (see minihost/render/layer_frame.h).
  double frame_margin = 64.0;
  // Transform (layer pixels; scale in percent; rotation in degrees).
  Animated<Vec3> position{Vec3{640, 360, 0}};
  Animated<Vec3> anchor_point{Vec3{0, 0, 0}};
  Animated<Vec3> scale{Vec3{100, 100, 100}};
  Animated<double> rotation{0.0};
};

// One parameter of the effect instance: what the module declared, its value
// (animated where the type allows) and its user-interface state.
struct EffectParam {
  PF_ParamDef def{};                   // as declared (strings copied below)
  std::string name;                    // declared name bytes
  std::string choices_or_label;        // popup choices, checkbox label or button text
  Animated<std::vector<double>> value; // float/angle: {v}; checkbox/popup: {v}; colour: {a, r, g, b} 0..255
  PF_ParamUIFlags ui_flags = 0;        // as set by PF_UpdateParamUI
  bool hidden = false;                 // as set through the dynamic stream flag
  A_u_long dynamic_flags = 0;          // the other dynamic stream flags, set with undo
};

struct EffectInstance {
  std::vector<EffectParam> params; // index 0 is the input layer

  // The parameter at `index`; null for an index outside the list.
  EffectParam* ParamAt(PF_ParamIndex index) {
    return index >= 0 && size_t(index) < params.size() ? &params[size_t(index)] : nullptr;
  }
};

struct Project {
  Composition comp;
  Layer layer;
  EffectInstance effect;
};

} // namespace minihost
