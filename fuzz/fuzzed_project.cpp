#include "fuzzed_project.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz_values.h"
#include "minihost/footage/frame_source.h"
#include "minihost/keyframe_ease.h"
#include "minihost/pixels/world_buffer.h"
#include "params/param_ids.h"

namespace ravelline_fuzz {
namespace {

using minihost::Animated;
using minihost::Composition;
using minihost::EffectInstance;
using minihost::Layer;
using minihost::LayerType;

// ---- values

template <typename Value>
void Keyframes(FuzzedDataProvider& in, Animated<Value>& property, Value (*pick)(FuzzedDataProvider&)) {
  property.Set(pick(in));
  const int keys = in.ConsumeIntegralInRange<int>(0, 3);
  double time = DoubleIn(in, -1.0, 1.0);
  for (int k = 0; k < keys; ++k) {
    property.keyframes.push_back({time, pick(in)});
    time += DoubleIn(in, 0.0, 1.0);
  }
}

minihost::Vec3 AnyPoint(FuzzedDataProvider& in) {
  return {in.ConsumeBool() ? DoubleIn(in, -200, 400) : AnyDouble(in),
          in.ConsumeBool() ? DoubleIn(in, -200, 400) : AnyDouble(in), 0};
}

minihost::Vec3 AnyScale(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
  case 0:
    return {0, 0, 100};
  case 1: {
    const double s = AnyDouble(in);
    return {s, in.ConsumeBool() ? s : AnyDouble(in), 100};
  }
  default:
    return {DoubleIn(in, -300, 300), DoubleIn(in, -300, 300), 100};
  }
}

double AnyAngle(FuzzedDataProvider& in) { return in.ConsumeBool() ? DoubleIn(in, -720, 720) : AnyDouble(in); }

// Mostly a percentage, now and then anything.
double AnyOpacity(FuzzedDataProvider& in) {
  return in.ConsumeIntegralInRange<int>(0, 7) == 7 ? AnyDouble(in) : DoubleIn(in, 0, 100);
}

// How far an eased key may push a value: a layer's properties take any
// speed; a parameter's stay finite, as a host's curves do.
enum class Speeds { kAny, kFinite, kAtRest };

minihost::TemporalEase AnyEase(FuzzedDataProvider& in, Speeds speeds) {
  minihost::TemporalEase ease;
  if (speeds != Speeds::kAtRest) {
    ease.speed =
        speeds == Speeds::kAny && in.ConsumeIntegralInRange<int>(0, 3) == 3 ? AnyDouble(in) : DoubleIn(in, -1000, 1000);
  }
  // The host clamps influences into 0..100 %; outside values check it does.
  ease.influence = in.ConsumeIntegralInRange<int>(0, 7) == 7 ? AnyDouble(in) : DoubleIn(in, 0, 100);
  return ease;
}

// Linear, holding or eased keys.
template <typename Value>
void Interpolations(FuzzedDataProvider& in, Animated<Value>& property, Speeds speeds) {
  property.interpolation.clear();
  for (size_t k = 0; k < property.keyframes.size(); ++k) {
    minihost::KeyInterpolation key;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 1:
      key.hold = true;
      break;
    case 2:
      key.in = key.out = minihost::kEaseAtRest;
      break;
    case 3:
      if (in.ConsumeBool()) key.in = AnyEase(in, speeds);
      if (in.ConsumeBool()) key.out = AnyEase(in, speeds);
      break;
    default:
      break;
    }
    property.interpolation.push_back(key);
  }
}

// ---- effect parameters

// Mostly inside the range the control's slider offers (so that inputs stay
// quick), sometimes anywhere in the declared valid range, and now and then
// outside it.
std::vector<double> ParamValue(FuzzedDataProvider& in, const PF_ParamDef& def) {
  const int where = in.ConsumeIntegralInRange<int>(0, 7);
  const bool outside = where == 0;
  switch (def.param_type) {
  case PF_Param_FLOAT_SLIDER: {
    const double low = def.u.fs_d.valid_min;
    const double high = def.u.fs_d.valid_max;
    const double span = high - low;
    if (outside) return {DoubleIn(in, low - span, high + span)};
    if (where <= 2) return {DoubleIn(in, low, high)};
    return {DoubleIn(in, def.u.fs_d.slider_min, def.u.fs_d.slider_max)};
  }
  case PF_Param_POPUP:
    return {double(in.ConsumeIntegralInRange<int>(outside ? -2 : 1, def.u.pd.num_choices + (outside ? 3 : 0)))};
  case PF_Param_CHECKBOX:
    return {double(in.ConsumeBool())};
  case PF_Param_COLOR:
    return {double(in.ConsumeIntegral<uint8_t>()), double(in.ConsumeIntegral<uint8_t>()),
            double(in.ConsumeIntegral<uint8_t>()), double(in.ConsumeIntegral<uint8_t>())};
  case PF_Param_ANGLE:
    return {DoubleIn(in, -32767, 32767)};
  default:
    return {};
  }
}

// Blur and stroke widen every unit's world by their size on each side, and
// the time of a render grows with the square: they stay below this many
// pixels, which still gives every unit a margin of its own.
constexpr double kMostMargin = 16;

bool Costly(size_t index) { return index == size_t(ravelline::BLUR) || index == size_t(ravelline::STROKE_WIDTH); }

// Eased keys for the instance's animated parameters; the costly ones ease
// at rest, which keeps them between their keys.
void EaseEffectValues(FuzzedDataProvider& in, EffectInstance& instance) {
  for (size_t index = 0; index < instance.params.size(); ++index) {
    Animated<std::vector<double>>& value = instance.params[index].value;
    if (value.IsAnimated()) Interpolations(in, value, Costly(index) ? Speeds::kAtRest : Speeds::kFinite);
  }
}

EffectInstance FuzzedInstance(FuzzedDataProvider& in, const EffectInstance& set_up) {
  EffectInstance instance = set_up;
  FuzzEffectValues(in, instance);
  EaseEffectValues(in, instance);
  return instance;
}

// ---- footage

// Footage made up in memory: a few frames of a pattern, some pixels
// transparent, kFramesPerSecond a second.
class PatternFootage final : public minihost::FrameSource {
 public:
  static constexpr double kFramesPerSecond = 10;

  PatternFootage(A_long width, A_long height, int frames, uint8_t seed) : width_(width), height_(height) {
    for (int f = 0; f < frames; ++f) {
      auto frame = std::make_shared<minihost::WorldBuffer>(width, height, minihost::WorldFormat::kArgb8);
      const PF_EffectWorld world = frame->View();
      for (A_long y = 0; y < height; ++y) {
        PF_Pixel8* row = minihost::PixelRow8(world, y);
        for (A_long x = 0; x < width; ++x) {
          const auto v = uint8_t(x * 37 + y * 11 + f * 53 + seed);
          row[x] = PF_Pixel8{uint8_t(v < 32 ? 0 : v), uint8_t(v ^ seed), uint8_t(x * 16), uint8_t(y * 16)};
        }
      }
      frames_.push_back(std::move(frame));
    }
  }

  A_long width() const override { return width_; }
  A_long height() const override { return height_; }
  std::shared_ptr<const minihost::WorldBuffer> FrameAt(double layer_seconds) override {
    const double index = std::floor(layer_seconds * kFramesPerSecond);
    if (!(index > 0)) return frames_.front();
    return index >= double(frames_.size()) ? frames_.back() : frames_[size_t(index)];
  }

 private:
  A_long width_;
  A_long height_;
  std::vector<std::shared_ptr<const minihost::WorldBuffer>> frames_;
};

// ---- layers

constexpr double kStretch[] = {1.0, -1.0, 0.5, 2.0, -0.25};

double AnyStretch(FuzzedDataProvider& in) {
  return kStretch[in.ConsumeIntegralInRange<size_t>(0, std::size(kStretch) - 1)];
}

// The out point (none, or anywhere near the in point, before it too) and
// whether the layer is trimmed to its points at all.
void FuzzTrim(FuzzedDataProvider& in, Layer& layer) {
  layer.trimmed = in.ConsumeBool();
  layer.out_point = in.ConsumeBool() ? layer.in_point + DoubleIn(in, -0.5, 3) : std::numeric_limits<double>::infinity();
}

// Opacity (animated, eased), blend mode, and eased transform keys.
void FuzzLook(FuzzedDataProvider& in, Layer& layer) {
  Keyframes(in, layer.opacity, &AnyOpacity);
  Interpolations(in, layer.opacity, Speeds::kAny);
  layer.blend_mode =
      minihost::kBlendModeNames[in.ConsumeIntegralInRange<size_t>(0, std::size(minihost::kBlendModeNames) - 1)].mode;
  Interpolations(in, layer.position, Speeds::kAny);
  Interpolations(in, layer.anchor_point, Speeds::kAny);
  Interpolations(in, layer.scale, Speeds::kAny);
  Interpolations(in, layer.rotation, Speeds::kAny);
}

void FuzzSource(FuzzedDataProvider& in, Layer& layer) {
  switch (layer.type) {
  case LayerType::kText:
    layer.text = in.ConsumeRandomLengthString(8);
    layer.font_size = in.ConsumeBool() ? 12 : DoubleIn(in, 0, 24);
    layer.justification = static_cast<minihost::Justification>(in.ConsumeIntegralInRange<int>(0, 2));
    layer.fill_color = {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
    break;
  case LayerType::kSolid:
    layer.solid_width = in.ConsumeIntegralInRange<int>(1, 48);
    layer.solid_height = in.ConsumeIntegralInRange<int>(1, 48);
    layer.solid_color = {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
    break;
  case LayerType::kImage:
  case LayerType::kVideo: {
    const A_long width = in.ConsumeIntegralInRange<A_long>(1, 24);
    const A_long height = in.ConsumeIntegralInRange<A_long>(1, 24);
    const int frames = layer.type == LayerType::kVideo ? in.ConsumeIntegralInRange<int>(1, 3) : 1;
    layer.footage = std::make_shared<PatternFootage>(width, height, frames, in.ConsumeIntegral<uint8_t>());
    break;
  }
  case LayerType::kPrecomp:
    layer.composition = in.ConsumeIntegralInRange<int>(0, 15) == 15 ? "nowhere" : kInnerComposition;
    break;
  case LayerType::kNull:
    break;
  }
}

// Text layers carry one instance, sometimes two; solid, footage and
// precomposition layers now and then one (the effect finds no text there);
// a null layer is never drawn, so never has one.
int InstanceCount(FuzzedDataProvider& in, LayerType type) {
  switch (type) {
  case LayerType::kText:
    return in.ConsumeIntegralInRange<int>(0, 3) == 3 ? 2 : 1;
  case LayerType::kNull:
    return 0;
  default:
    return in.ConsumeIntegralInRange<int>(0, 7) == 7 ? 1 : 0;
  }
}

Layer FuzzedLayer(FuzzedDataProvider& in, LayerType type, std::string name, const EffectInstance& set_up) {
  Layer layer;
  layer.name = std::move(name);
  layer.type = type;
  FuzzSource(in, layer);
  layer.in_point = DoubleIn(in, -1, 2);
  layer.time_stretch = AnyStretch(in);
  FuzzTrim(in, layer);
  layer.motion_blur = in.ConsumeBool();
  Keyframes(in, layer.position, &AnyPoint);
  Keyframes(in, layer.anchor_point, &AnyPoint);
  Keyframes(in, layer.scale, &AnyScale);
  Keyframes(in, layer.rotation, &AnyAngle);
  FuzzLook(in, layer);
  const int instances = InstanceCount(in, type);
  for (int i = 0; i < instances; ++i) layer.effects.push_back(FuzzedInstance(in, set_up));
  return layer;
}

// ---- compositions

// A composition's layers before their values: kinds, names and parents ("" for
// none), by place in the list. Read before the values, so that the bytes they
// take are there for nearly every input.
struct CompositionShape {
  std::vector<LayerType> kinds;
  std::vector<std::string> names;
  std::vector<std::string> parents;

  void Add(LayerType kind, std::string name) {
    kinds.push_back(kind);
    names.push_back(std::move(name));
  }
  bool Precomposes() const { return std::find(kinds.begin(), kinds.end(), LayerType::kPrecomp) != kinds.end(); }
};

// Each layer's parent lies further down the list (or there is none); now and
// then any layer of the composition, itself included, or a missing one.
void FuzzParents(FuzzedDataProvider& in, CompositionShape& shape) {
  const size_t count = shape.names.size();
  shape.parents.assign(count, "");
  for (size_t i = 0; i < count; ++i) {
    if (in.ConsumeIntegralInRange<int>(0, 15) == 15) {
      const size_t pick = in.ConsumeIntegralInRange<size_t>(0, count);
      shape.parents[i] = pick < count ? shape.names[pick] : "nobody";
      continue;
    }
    const size_t below = in.ConsumeIntegralInRange<size_t>(0, count - 1 - i);
    if (below > 0) shape.parents[i] = shape.names[i + below];
  }
}

// The main composition: its first layer and up to three more.
CompositionShape MainShape(FuzzedDataProvider& in, const Layer& first) {
  static constexpr LayerType kKinds[] = {LayerType::kText,  LayerType::kText,    LayerType::kText,    LayerType::kNull,
                                         LayerType::kNull,  LayerType::kPrecomp, LayerType::kPrecomp, LayerType::kSolid,
                                         LayerType::kImage, LayerType::kVideo};
  CompositionShape shape;
  shape.Add(first.type, first.name);
  const int more = in.ConsumeIntegralInRange<int>(0, 3);
  for (int i = 1; i <= more; ++i) {
    shape.Add(kKinds[in.ConsumeIntegralInRange<size_t>(0, std::size(kKinds) - 1)], "layer " + std::to_string(i));
  }
  FuzzParents(in, shape);
  return shape;
}

// The composition the precomposition layers show: one or two layers and no
// precomposition layer.
CompositionShape InnerShape(FuzzedDataProvider& in) {
  static constexpr LayerType kKinds[] = {LayerType::kText, LayerType::kText, LayerType::kNull, LayerType::kSolid,
                                         LayerType::kImage};
  CompositionShape shape;
  const int count = in.ConsumeIntegralInRange<int>(1, 2);
  for (int i = 0; i < count; ++i) {
    shape.Add(kKinds[in.ConsumeIntegralInRange<size_t>(0, std::size(kKinds) - 1)], "inner " + std::to_string(i));
  }
  FuzzParents(in, shape);
  return shape;
}

// Rates with the time bases a composition may count them in (none: the
// host's default for the rate).
struct Rate {
  double frames_per_second;
  std::optional<minihost::TimeBase> time_base;
};
const Rate kRates[] = {
    {24.0, std::nullopt}, {25.0, minihost::TimeBase{25, 1}},   {30000.0 / 1001.0, minihost::TimeBase{30000, 1001}},
    {60.0, std::nullopt}, {12.0, minihost::TimeBase{120, 10}}, {7.5, std::nullopt},
};

// The composition the precomposition layers show, small and at a rate of its
// own.
Composition FuzzInnerComposition(FuzzedDataProvider& in, const CompositionShape& shape, const EffectInstance& set_up) {
  Composition comp;
  comp.width = in.ConsumeIntegralInRange<int>(1, 64);
  comp.height = in.ConsumeIntegralInRange<int>(1, 48);
  const Rate& rate = kRates[in.ConsumeIntegralInRange<size_t>(0, std::size(kRates) - 1)];
  comp.frame_rate = rate.frames_per_second;
  comp.time_base = rate.time_base;
  comp.duration = DoubleIn(in, 0.1, 4);
  comp.motion_blur = in.ConsumeBool();
  comp.shutter_angle = DoubleIn(in, 0, 720);
  comp.shutter_phase = DoubleIn(in, -360, 360);
  comp.transparent = in.ConsumeBool();
  comp.background = {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
  for (size_t i = 0; i < shape.kinds.size(); ++i) {
    comp.layers.push_back(FuzzedLayer(in, shape.kinds[i], shape.names[i], set_up));
    comp.layers.back().parent = shape.parents[i];
  }
  return comp;
}

// ---- description

std::string Printable(const std::string& bytes) {
  std::string text;
  for (char c : bytes) text += (c >= 32 && c < 127) ? std::string(1, c) : "\\x" + std::to_string(uint8_t(c));
  return text;
}

const char* KindName(LayerType type) {
  switch (type) {
  case LayerType::kText:
    return "text";
  case LayerType::kSolid:
    return "solid";
  case LayerType::kImage:
    return "image";
  case LayerType::kVideo:
    return "video";
  case LayerType::kNull:
    return "null";
  case LayerType::kPrecomp:
    return "precomposition";
  }
  return "?";
}

template <typename Value>
void DescribeKeys(std::FILE* out, const char* name, const Animated<Value>& a) {
  auto print = [out](const Value& v) {
    if constexpr (std::is_arithmetic_v<Value>) {
      std::fprintf(out, " %g", double(v));
    } else {
      for (double x : v) std::fprintf(out, " %g", x);
    }
  };
  std::fprintf(out, "  %s", name);
  print(a.constant);
  for (size_t k = 0; k < a.keyframes.size(); ++k) {
    std::fprintf(out, " | %g:", a.keyframes[k].first);
    print(a.keyframes[k].second);
    const minihost::KeyInterpolation& key = a.InterpolationOf(k);
    if (key.hold) std::fprintf(out, " hold");
    if (key.in) std::fprintf(out, " in(%g, %g)", key.in->speed, key.in->influence);
    if (key.out) std::fprintf(out, " out(%g, %g)", key.out->speed, key.out->influence);
  }
  std::fprintf(out, "\n");
}

void DescribeLayer(std::FILE* out, const Layer& layer) {
  std::fprintf(out, " layer \"%s\" (%s)", layer.name.c_str(), KindName(layer.type));
  switch (layer.type) {
  case LayerType::kText:
    std::fprintf(out, " \"%s\" at %g px", Printable(layer.text).c_str(), layer.font_size);
    if (layer.box) std::fprintf(out, " in a box %g x %g", (*layer.box)[0], (*layer.box)[1]);
    break;
  case LayerType::kSolid:
    std::fprintf(out, " %d x %d", layer.solid_width, layer.solid_height);
    break;
  case LayerType::kImage:
  case LayerType::kVideo:
    if (layer.footage) std::fprintf(out, " %d x %d", layer.footage->width(), layer.footage->height());
    break;
  case LayerType::kPrecomp:
    std::fprintf(out, " of \"%s\"", layer.composition.c_str());
    break;
  case LayerType::kNull:
    break;
  }
  std::fprintf(out, "; parent \"%s\"; in %g out %g stretch %g trimmed %d; blend %s; motion blur %d\n",
               layer.parent.c_str(), layer.in_point, layer.out_point, layer.time_stretch, layer.trimmed,
               std::string(minihost::BlendModeName(layer.blend_mode)).c_str(), layer.motion_blur);
  DescribeKeys(out, "position", layer.position);
  DescribeKeys(out, "anchor", layer.anchor_point);
  DescribeKeys(out, "scale", layer.scale);
  DescribeKeys(out, "rotation", layer.rotation);
  DescribeKeys(out, "opacity", layer.opacity);
  for (size_t e = 0; e < layer.effects.size(); ++e) {
    std::fprintf(out, "  instance %zu\n", e);
    const auto& params = layer.effects[e].params;
    for (size_t i = 1; i < params.size(); ++i) {
      if (params[i].value.constant.empty()) continue;
      DescribeKeys(out, ("  param " + std::to_string(i)).c_str(), params[i].value);
    }
  }
}

void DescribeComposition(std::FILE* out, const char* name, const Composition& comp) {
  std::fprintf(out, "composition \"%s\" %d x %d at %g fps; motion blur %d (%g, %g)\n", name, comp.width, comp.height,
               comp.frame_rate, comp.motion_blur, comp.shutter_angle, comp.shutter_phase);
  for (const Layer& layer : comp.layers) DescribeLayer(out, layer);
}

} // namespace

void FuzzSingleLayerScene(FuzzedDataProvider& in, minihost::Project& project) {
  project.comp.motion_blur = in.ConsumeBool();
  project.comp.shutter_angle = DoubleIn(in, 0, 720);
  project.comp.shutter_phase = DoubleIn(in, -360, 360);
  Layer& layer = project.layer();
  // Up to 24 bytes are read and 12 kept: a unit's world and its blur are
  // most of a render's time, and a dozen units reach every ordering and
  // range the effect has.
  layer.text = in.ConsumeRandomLengthString(24);
  layer.text.resize(std::min<size_t>(layer.text.size(), 12));
  layer.font_size = in.ConsumeBool() ? 20 : DoubleIn(in, 0, 40);
  layer.motion_blur = in.ConsumeBool();
  layer.justification = static_cast<minihost::Justification>(in.ConsumeIntegralInRange<int>(0, 2));
  layer.time_stretch = AnyStretch(in);
  layer.in_point = DoubleIn(in, -1, 1);
  Keyframes(in, layer.position, &AnyPoint);
  Keyframes(in, layer.anchor_point, &AnyPoint);
  Keyframes(in, layer.scale, &AnyScale);
  Keyframes(in, layer.rotation, &AnyAngle);
}

void FuzzEffectValues(FuzzedDataProvider& in, EffectInstance& instance) {
  auto& params = instance.params;
  for (size_t index = 0; index < params.size(); ++index) {
    minihost::EffectParam& param = params[index];
    if (param.value.constant.empty() || !in.ConsumeBool()) continue;
    auto pick = [&] {
      std::vector<double> value = ParamValue(in, param.def);
      if (Costly(index)) value[0] = std::min(value[0], kMostMargin);
      return value;
    };
    param.value.Set(pick());
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) { // animated
      param.value.keyframes = {{0.0, param.value.constant}, {DoubleIn(in, 0.01, 2.0), pick()}};
    }
  }
}

void FuzzComposition(FuzzedDataProvider& in, minihost::Project& project, const EffectInstance& set_up) {
  const CompositionShape main = MainShape(in, project.layer());
  const std::optional<CompositionShape> inner =
      main.Precomposes() ? std::optional<CompositionShape>(InnerShape(in)) : std::nullopt;

  // The first layer: its parent; trimmed, faded, blended, eased; a second
  // instance.
  Layer& first = project.layer();
  first.parent = main.parents.front();
  if (in.ConsumeBool()) {
    FuzzTrim(in, first);
    FuzzLook(in, first);
    EaseEffectValues(in, first.effects.front());
  }
  if (in.ConsumeBool()) first.effects.push_back(FuzzedInstance(in, set_up));

  for (size_t i = 1; i < main.kinds.size(); ++i) {
    project.comp.layers.push_back(FuzzedLayer(in, main.kinds[i], main.names[i], set_up));
    project.comp.layers.back().parent = main.parents[i];
  }
  if (inner) project.compositions.emplace(kInnerComposition, FuzzInnerComposition(in, *inner, set_up));
}

void DescribeProject(const minihost::Project& project, std::FILE* out) {
  DescribeComposition(out, "", project.comp);
  for (const auto& [name, comp] : project.compositions) DescribeComposition(out, name.c_str(), comp);
}

} // namespace ravelline_fuzz
