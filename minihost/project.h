// The project the stand-in host keeps: a main composition and further
// compositions by name, each a stack of layers (listed top first, as a
// timeline lists them), each layer with its own list of effect instances.
// Scene files load into it and save from it; values the module writes through
// parameter streams land on the instance that wrote them.
#pragma once

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "minihost/animated.h"
#include "minihost/footage/frame_source.h"
#include "minihost/pixels/blend_mode.h"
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
  const EffectParam* ParamAt(PF_ParamIndex index) const { return const_cast<EffectInstance*>(this)->ParamAt(index); }
};

enum class Justification { kLeft, kCenter, kRight };
// The base direction of a text layer's paragraphs: each paragraph's own (its
// first strong character's, left to right without one), or one for all.
enum class TextDirection { kAuto, kLeftToRight, kRightToLeft };
enum class LayerType { kText, kSolid, kImage, kVideo, kNull, kPrecomp };

struct Layer {
  std::string name = "Text";
  LayerType type = LayerType::kText;
  // Text layers.
  std::string text = "Ravelline";
  std::string font = "DejaVu Sans"; // family name or a font file path
  double font_size = 96.0;          // pixels
  std::array<uint8_t, 3> fill_color{255, 255, 255};
  Justification justification = Justification::kCenter;
  TextDirection direction = TextDirection::kAuto;
  double line_spacing = 1.2; // multiple of the font size
  // Paragraph text: the box the text wraps in, centred on the layer origin
  // (minihost/text/text_layout.h); point text without one.
  std::optional<std::array<double, 2>> box; // width, height in pixels
  // Solid layers.
  int solid_width = 400;
  int solid_height = 200;
  std::array<uint8_t, 3> solid_color{255, 255, 255};
  // Image and video layers: the file (or numbered sequence) and its frames,
  // opened by whoever loads the project.
  std::string source;
  std::shared_ptr<FrameSource> footage;
  // Precomposition layers: the name of a composition of the project.
  std::string composition;
  // Timing: layer time = (comp time - in_point) / time_stretch. The layer is
  // shown from in_point (inclusive) to out_point (exclusive), composition
  // seconds.
  double in_point = 0.0; // seconds
  double out_point = std::numeric_limits<double>::infinity();
  double time_stretch = 1.0;
  // The layer whose transform this one's is relative to, by name in the same
  // composition; empty for none.
  std::string parent;
  bool motion_blur = false;
  // Transform (layer pixels; scale in percent; rotation in degrees).
  Animated<Vec3> position{Vec3{640, 360, 0}};
  Animated<Vec3> anchor_point{Vec3{0, 0, 0}};
  Animated<Vec3> scale{Vec3{100, 100, 100}};
  Animated<double> rotation{0.0};
  Animated<double> opacity{100.0}; // percent
  BlendMode blend_mode = BlendMode::kNormal;
  // The effect instances applied to the layer, in order.
  std::vector<EffectInstance> effects;

  // The layer of a single-layer scene lasts the whole composition, before its
  // in point too; a layer of a composition of layers is trimmed to its in and
  // out points.
  bool trimmed = false;

  // Whether the layer is shown at `comp_seconds`: from its in point on (up to
  // it, for a layer whose time runs backwards) and before its out point.
  bool Shows(double comp_seconds) const {
    if (!trimmed) return true;
    const bool started = time_stretch < 0 ? comp_seconds <= in_point : comp_seconds >= in_point;
    return started && comp_seconds < out_point;
  }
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
  bool transparent = false;  // the frame starts from transparent black instead of the background colour
  int current_frame = 0;     // where the host stands outside renders (UI commands, upstream renders)
  std::vector<Layer> layers; // top first

  // The layer named `name`; null when there is none.
  Layer* FindLayer(const std::string& name);
  const Layer* FindLayer(const std::string& name) const;
};

struct Project {
  // A project starts as a composition holding one text layer with one effect
  // instance: the single-layer scene.
  Project();

  Composition comp; // the main composition
  std::map<std::string, Composition> compositions;

  // The single-layer scene's layer and instance: the main composition's first
  // layer and its first effect instance. Throws std::logic_error when the
  // project has none.
  Layer& layer();
  const Layer& layer() const;
  EffectInstance& effect();
  const EffectInstance& effect() const;

  // The composition named `name` ("" for the main one); null when there is none.
  Composition* FindComposition(const std::string& name);
  const Composition* FindComposition(const std::string& name) const;
};

// Where an effect instance or a layer lives in a project.
struct InstanceSite {
  Composition* comp = nullptr;
  Layer* layer = nullptr;
  EffectInstance* effect = nullptr; // null for a layer's site
};

// The site of the instance at `effect`, or of the layer at `layer`; both null
// when the project holds no such object.
InstanceSite FindInstanceSite(Project& project, const void* effect);
InstanceSite FindLayerSite(Project& project, const void* layer);
// Every composition of the project, the main one first.
std::vector<Composition*> AllCompositions(Project& project);

} // namespace minihost
