/*
 * Reads a scene's composition settings, layers and host faults into a SceneSetup, and writes
 * compositions and layers back as ordered JSON. ReadSceneSetup chooses the layered form when the
 * root has "layers" and hands it to ReadLayeredScene; otherwise it reads one layer through
 * ReadLayer. In both forms the composition comes first, because a layer's default position is the
 * composition's centre. PlaceScene then copies the setup into a project. The writers use
 * NumberJson and leave out some values the readers restore by default, such as a zero z.
 */
#include "tools/ravelline_render/scene/scene_project.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "minihost/text/font.h"
#include "minihost/text/text_layout.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/base/nearest_words.h"
#include "tools/ravelline_render/scene/param_names.h"
#include "tools/ravelline_render/scene/scene_keyframes.h"
#include "tools/ravelline_render/scene/scene_layers.h"
#include "tools/ravelline_render/scene/scene_time_base.h"

namespace ravelline_render {
namespace {

using Ordered = nlohmann::ordered_json;

constexpr NumberRange kFrameRate{1.0, 999.0, "frames per second"};
constexpr NumberRange kDuration{0.001, 86400.0, "seconds"};
constexpr NumberRange kShutterAngle{0.0, 720.0, "degrees"};
constexpr NumberRange kShutterPhase{-360.0, 360.0, "degrees"};
constexpr NumberRange kFontSize{1.0, 4096.0, "pixels"};
constexpr NumberRange kLineSpacing{0.0, 10.0, "times the font size"};
// Stretches between -0.01 and 0.01 pass this range, but ReadTiming refuses them.
constexpr NumberRange kTimeStretch{-100.0, 100.0, ""};
constexpr NumberRange kCoordinate{-1e6, 1e6, "pixels"};
constexpr NumberRange kScale{-1e5, 1e5, "percent"};
constexpr NumberRange kRotation{-1e6, 1e6, "degrees"};
constexpr NumberRange kFrameMargin{0.0, 4096.0, "pixels"};
constexpr NumberRange kBoxSide{1.0, 32768.0, "pixels"};
constexpr NumberRange kOpacity{0.0, 100.0, "percent"};
constexpr size_t kMaxFontNameBytes = 1024;
constexpr std::string_view kTransparent = "transparent"; // a composition's background without a colour
constexpr size_t kMaxCallNameBytes = 128;

// read runs only when the key exists, so an absent key leaves its field at the struct's default.
template <typename Read>
void ReadIf(const JsonNode& object, std::string_view key, Read read) {
  if (const auto node = FindMember(object, key)) read(*node);
}

std::array<std::uint8_t, 3> ReadOpaqueColor(const JsonNode& node) {
  // Accepts every form ReadColor accepts. "#rrggbbff" and [r, g, b, 255] pass; any other alpha
  // fails.
  const auto rgba = ReadColor(node);
  if (rgba[3] != 255)
    ThrowValueError(node, "expected an opaque colour (alpha 255), got alpha " + std::to_string(rgba[3]));
  return {rgba[0], rgba[1], rgba[2]};
}

// "transparent", or an opaque colour.
void ReadBackground(const JsonNode& node, minihost::Composition& comp) {
  // Only strings that do not begin with "#" land here, and they must be exactly "transparent".
  // Strings starting with "#" go to colour parsing, so "#zz0000" gets the colour error.
  // Transparent sets the flag and leaves background as it was.
  if (node->is_string() && node->get_ref<const std::string&>().rfind('#', 0) != 0) {
    if (node->get_ref<const std::string&>() != kTransparent)
      ThrowValueError(node, "expected \"transparent\" or an opaque colour, got " + DescribeValue(*node));
    comp.transparent = true;
    return;
  }
  comp.background = ReadOpaqueColor(node);
}

} // namespace

minihost::Composition ReadComposition(const JsonNode& node, bool with_layers) {
  // with_layers adds only "layers" to the allowed keys; the caller reads the layers themselves.
  if (with_layers) {
    ExpectObject(node, {"width", "height", "frame_rate", "time_base", "duration", "motion_blur", "shutter_angle",
                        "shutter_phase", "background", "layers"});
  } else {
    ExpectObject(node, {"width", "height", "frame_rate", "time_base", "duration", "motion_blur", "shutter_angle",
                        "shutter_phase", "background"});
  }
  minihost::Composition comp;
  ReadIf(node, "width", [&](const JsonNode& n) { comp.width = int(ReadInteger(n, 1, kMaxSide)); });
  ReadIf(node, "height", [&](const JsonNode& n) { comp.height = int(ReadInteger(n, 1, kMaxSide)); });
  ReadIf(node, "frame_rate", [&](const JsonNode& n) { comp.frame_rate = ReadNumber(n, kFrameRate); });
  ReadIf(node, "duration", [&](const JsonNode& n) { comp.duration = ReadNumber(n, kDuration); });
  ReadIf(node, "motion_blur", [&](const JsonNode& n) { comp.motion_blur = ReadBool(n); });
  ReadIf(node, "shutter_angle", [&](const JsonNode& n) { comp.shutter_angle = ReadNumber(n, kShutterAngle); });
  ReadIf(node, "shutter_phase", [&](const JsonNode& n) { comp.shutter_phase = ReadNumber(n, kShutterPhase); });
  ReadIf(node, "background", [&](const JsonNode& n) { ReadBackground(n, comp); });
  ReadCompTimeBase(node, comp);
  if (minihost::FrameCount(comp) < 1) {
    // The error points at "duration" when the scene gave one, and otherwise at the composition
    // object itself.
    const JsonNode at = FindMember(node, "duration").value_or(node);
    ThrowValueError(at, "a duration of " + NumberText(comp.duration) + " seconds holds no whole frame at " +
                            NumberText(comp.frame_rate) + " frames per second");
  }
  CheckCompTimesFit(node, comp);
  return comp;
}

namespace {

minihost::Justification ReadJustification(const JsonNode& node) {
  // Only the exact lower-case words match. The 16-byte limit refuses longer strings before any
  // comparison.
  const std::string text = ReadString(node, 16);
  if (text == "left") return minihost::Justification::kLeft;
  if (text == "center") return minihost::Justification::kCenter;
  if (text == "right") return minihost::Justification::kRight;
  ThrowValueError(node, "expected \"left\", \"center\" or \"right\", got " + DescribeValue(*node));
}

minihost::TextDirection ReadDirection(const JsonNode& node) {
  const std::string text = ReadString(node, 16);
  if (text == "auto") return minihost::TextDirection::kAuto;
  if (text == "ltr") return minihost::TextDirection::kLeftToRight;
  if (text == "rtl") return minihost::TextDirection::kRightToLeft;
  ThrowValueError(node, "expected \"auto\", \"ltr\" or \"rtl\", got " + DescribeValue(*node));
}

std::string ReadText(const JsonNode& node) {
  std::string text = ReadString(node, kMaxTextBytes);
  // The line limit counts what minihost::SplitParagraphs returns.
  if (minihost::SplitParagraphs(text).size() > kMaxTextLines)
    ThrowValueError(node, "the text has more than " + std::to_string(kMaxTextLines) + " lines");
  return text;
}

// The most installed families a font that is not found names.
constexpr size_t kMostFontHints = 3;

// "; the closest installed families: "DejaVu Sans", ..." for a font whose
// family is not installed; empty for a font file, a family that is installed
// (a style it lacks), and a family nothing installed comes near.
std::string FontFamilyHint(const std::string& font) {
  // A font file has no family to compare, so it gets no hint.
  if (minihost::IsFontPath(font)) return {};
  const std::string family = minihost::RequestedFamily(font);
  std::vector<std::string> families;
  try {
    families = minihost::InstalledFontFamilies();
  } catch (const minihost::FontError&) {
    return {};
  }
  for (const std::string& installed : families) {
    // An exact match means the family exists and only the requested style failed, so nearby names
    // would mislead.
    if (EditDistance(installed, family) == 0) return {};
  }
  const std::vector<std::string> nearest = NearestWords(family, families, kMostFontHints);
  std::string hint;
  for (const std::string& name : nearest) hint += (hint.empty() ? "" : ", ") + QuotedText(name);
  if (hint.empty()) return hint;
  // Up to kMostFontHints names are offered; a single name takes the singular wording.
  return nearest.size() == 1 ? "; the closest installed family: " + hint : "; the closest installed families: " + hint;
}

// Throws SceneValueError at `path` when the font cannot be found.
void CheckFont(const std::string& font, const std::string& path) {
  try {
    // FindFont's result is discarded. The call only proves the font can be found, and on failure
    // the error keeps FontError's text with the hint appended.
    minihost::FindFont(font);
  } catch (const minihost::FontError& e) {
    throw SceneValueError(path, e.what() + FontFamilyHint(font));
  }
}

// [width, height]: the box paragraph text wraps in.
std::array<double, 2> ReadBox(const JsonNode& node) {
  if (!node->is_array() || node->size() != 2)
    ThrowValueError(node, "expected a box [width, height] in pixels, got " + DescribeValue(*node));
  // Both sides are checked against kBoxSide, 1 to 32768 pixels, each at its own element path.
  return {ReadNumber(ElementAt(node, 0), kBoxSide), ReadNumber(ElementAt(node, 1), kBoxSide)};
}

std::string ReadFont(const JsonNode& node) {
  std::string font = ReadString(node, kMaxFontNameBytes);
  // An empty name is rejected before the lookup, so it gets this message rather than FontError's.
  if (font.empty()) ThrowValueError(node, "expected a font family or a font file, got an empty string");
  CheckFont(font, node.path);
  return font;
}

void ReadTransform(const JsonNode& node, minihost::Layer& layer) {
  // Builds one reader per range and default z. Both are captured by copy, so the reader stands on
  // its own once this factory returns.
  const auto point = [](const NumberRange& range, double z) {
    return [range, z](const JsonNode& n) { return ReadPoint(n, range, z); };
  };
  ReadIf(node, "position",
         [&](const JsonNode& n) { layer.position = ReadAnimated<minihost::Vec3>(n, point(kCoordinate, 0.0)); });
  ReadIf(node, "anchor_point",
         [&](const JsonNode& n) { layer.anchor_point = ReadAnimated<minihost::Vec3>(n, point(kCoordinate, 0.0)); });
  // A scale's missing z is 100, so [50, 50] reads as {50, 50, 100}.
  ReadIf(node, "scale",
         [&](const JsonNode& n) { layer.scale = ReadAnimated<minihost::Vec3>(n, point(kScale, 100.0)); });
  ReadIf(node, "rotation", [&](const JsonNode& n) {
    layer.rotation = ReadAnimated<double>(n, [](const JsonNode& v) { return ReadNumber(v, kRotation); });
  });
}

void ReadTiming(const JsonNode& node, minihost::Layer& layer) {
  ReadIf(node, "in_point", [&](const JsonNode& n) { layer.in_point = ReadNumber(n, kTimeRange); });
  ReadIf(node, "time_stretch", [&](const JsonNode& n) {
    layer.time_stretch = ReadNumber(n, kTimeStretch);
    // Values inside kTimeStretch but too close to 0 fail: 0.005 and -0.005 are refused, while -0.5
    // and 2 pass.
    if (std::fabs(layer.time_stretch) < 0.01)
      ThrowValueError(n, "a time stretch must be at least 0.01 away from 0, got " + NumberText(layer.time_stretch));
  });
  ReadIf(node, "motion_blur", [&](const JsonNode& n) { layer.motion_blur = ReadBool(n); });
}

// The keys a layer of `type` takes; `layered`: a layer of a "layers" list,
// which also takes a name, a parent, its trimming, opacity, blend mode and
// effects.
std::vector<std::string_view> LayerKeys(std::string_view type, bool layered) {
  // The common keys come first, then the keys of a layered layer, then the type's own keys. A
  // "null" layer takes no type-specific keys.
  std::vector<std::string_view> keys{"type",     "in_point",     "time_stretch", "motion_blur",
                                     "position", "anchor_point", "scale",        "rotation"};
  if (layered) keys.insert(keys.end(), {"name", "parent", "out_point", "opacity", "blend_mode", "effects"});
  if (type == "text") {
    keys.insert(keys.end(), {"text", "font", "font_size", "fill_color", "justification", "direction", "line_spacing",
                             "box", "frame_margin"});
  } else if (type == "solid") {
    keys.insert(keys.end(), {"width", "height", "color"});
  } else if (type == "image" || type == "video") {
    keys.push_back("source");
  } else if (type == "precomp") {
    keys.push_back("composition");
  }
  return keys;
}

void ExpectKeys(const JsonNode& node, const std::vector<std::string_view>& allowed, std::string_view type) {
  for (const auto& item : node->items()) {
    // The first key that is not allowed throws.
    if (std::find(allowed.begin(), allowed.end(), item.key()) != allowed.end()) continue;
    // A key near none of the layer's may be an effect parameter misspelt
    // (NAME.DELAY_FRAME for NAME.DELAY_FRAMES, which sets the layer's effect).
    std::string hint =
        DidYouMean(NearestWords(item.key(), std::vector<std::string>(allowed.begin(), allowed.end())), ShownText);
    // Only when no layer key comes near is the key compared with effect parameter names, and then
    // only the single nearest one is offered.
    if (hint.empty()) hint = DidYouMean(NearestWords(item.key(), ParamIdentifiers(), 1), ShownText);
    // The path names the offending key itself, found again through FindMember.
    ThrowValueError(*FindMember(node, item.key()), "unknown key for a layer of type \"" + std::string(type) + "\"" +
                                                       (hint.empty() ? "" : "; " + hint));
  }
}

std::string ReadLayerType(const JsonNode& node, bool layered) {
  // A layer with no "type" is text.
  std::string type = "text";
  ReadIf(node, "type", [&](const JsonNode& n) {
    type = ReadString(n, 16);
    // Single-layer scenes know only text and solid; image, video, null and precomp need a "layers"
    // list.
    const bool known = type == "text" || type == "solid" ||
                       (layered && (type == "image" || type == "video" || type == "null" || type == "precomp"));
    if (!known) {
      ThrowValueError(n, layered ? "expected \"text\", \"solid\", \"image\", \"video\", \"null\" or \"precomp\", got " +
                                       DescribeValue(*n)
                                 : "expected \"text\" or \"solid\", got " + DescribeValue(*n));
    }
  });
  return type;
}

void ReadLayerLook(const JsonNode& node, minihost::Layer& layer) {
  ReadIf(node, "opacity", [&](const JsonNode& n) {
    layer.opacity = ReadAnimated<double>(n, [](const JsonNode& v) { return ReadNumber(v, kOpacity); });
  });
  ReadIf(node, "blend_mode", [&](const JsonNode& n) {
    const std::string name = ReadString(n, 32);
    // On an unknown name the message lists every name in kBlendModeNames.
    const auto mode = minihost::BlendModeFromName(name);
    if (!mode) {
      std::string names;
      for (const auto& naming : minihost::kBlendModeNames)
        names += (names.empty() ? "" : ", ") + std::string(naming.name);
      ThrowValueError(n, "expected one of " + names + ", got " + DescribeValue(*n));
    }
    layer.blend_mode = *mode;
  });
  ReadIf(node, "out_point", [&](const JsonNode& n) {
    // The out point is compared with the in point, which ReadTiming has already set or left at its
    // default, so ReadLayer must call ReadTiming before this function. Equal points fail.
    layer.out_point = ReadNumber(n, kTimeRange);
    if (!(layer.out_point > layer.in_point))
      ThrowValueError(n, "the out point " + NumberText(layer.out_point) + " must come after the in point " +
                             NumberText(layer.in_point));
  });
  // The parent is only stored here; ReadLayers checks that it exists and forms no cycle.
  ReadIf(node, "parent", [&](const JsonNode& n) { layer.parent = ReadString(n, kMaxNameBytes); });
}

} // namespace

minihost::Layer ReadLayer(const JsonNode& node, const minihost::Composition& comp, bool layered) {
  minihost::Layer layer;
  // Set before any key is read, so a layer without "position" stands at the composition's centre:
  // 1920 by 1080 gives (960, 540, 0). `comp` must already hold its width and height.
  layer.position = minihost::Vec3{comp.width / 2.0, comp.height / 2.0, 0.0};
  if (!node->is_object()) ThrowValueError(node, "expected an object, got " + DescribeValue(*node));
  const std::string type = ReadLayerType(node, layered);
  // Keys are checked against the type before any value is read, so an unknown key is reported
  // ahead of a bad value.
  ExpectKeys(node, LayerKeys(type, layered), type);
  if (type == "solid") {
    layer.type = minihost::LayerType::kSolid;
    ReadIf(node, "width", [&](const JsonNode& n) { layer.solid_width = int(ReadInteger(n, 1, kMaxSide)); });
    ReadIf(node, "height", [&](const JsonNode& n) { layer.solid_height = int(ReadInteger(n, 1, kMaxSide)); });
    ReadIf(node, "color", [&](const JsonNode& n) { layer.solid_color = ReadOpaqueColor(n); });
  } else if (type == "text") {
    ReadIf(node, "text", [&](const JsonNode& n) { layer.text = ReadText(n); });
    ReadIf(node, "font_size", [&](const JsonNode& n) { layer.font_size = ReadNumber(n, kFontSize); });
    ReadIf(node, "fill_color", [&](const JsonNode& n) { layer.fill_color = ReadOpaqueColor(n); });
    ReadIf(node, "justification", [&](const JsonNode& n) { layer.justification = ReadJustification(n); });
    ReadIf(node, "direction", [&](const JsonNode& n) { layer.direction = ReadDirection(n); });
    ReadIf(node, "line_spacing", [&](const JsonNode& n) { layer.line_spacing = ReadNumber(n, kLineSpacing); });
    ReadIf(node, "box", [&](const JsonNode& n) { layer.box = ReadBox(n); });
    // Older scenes' frame_margin is checked and has nothing left to do (frame_margin_note.h).
    ReadIf(node, "frame_margin", [&](const JsonNode& n) { ReadNumber(n, kFrameMargin); });
  } else if (type == "image" || type == "video") {
    layer.type = type == "image" ? minihost::LayerType::kImage : minihost::LayerType::kVideo;
    const auto source = FindMember(node, "source");
    // The path is only stored here; for a layered scene ReadLayers opens the footage later.
    if (!source) ThrowValueError(node, "a layer of type \"" + type + "\" needs a \"source\"");
    layer.source = ReadString(*source, kMaxPathBytes);
  } else if (type == "null") {
    layer.type = minihost::LayerType::kNull;
  } else if (type == "precomp") {
    layer.type = minihost::LayerType::kPrecomp;
    const auto name = FindMember(node, "composition");
    if (!name) ThrowValueError(node, "a layer of type \"precomp\" needs a \"composition\"");
    layer.composition = ReadString(*name, kMaxNameBytes);
  }
  // trimmed marks a layer of a "layers" list. LayerJson writes the name, parent, out point,
  // opacity and blend mode only for such layers.
  if (layered) layer.trimmed = true;
  ReadTiming(node, layer);
  ReadTransform(node, layer);
  if (layered) ReadLayerLook(node, layer);
  // Last: finding a font is the slowest check.
  if (layer.type == minihost::LayerType::kText) {
    if (const auto font = FindMember(node, "font")) {
      layer.font = ReadFont(*font);
    } else {
      // Without a "font" key the layer's default font is still checked, and an error names the
      // font path under the layer, e.g. "layer.font", even though the key is absent.
      CheckFont(layer.font, MemberPath(node.path, "font"));
    }
  }
  return layer;
}

namespace {

SceneFaults ReadFaults(const JsonNode& node) {
  // Each list may be empty and holds at most kMaxFaults entries.
  ExpectObject(node, {"missing_suites", "failing_calls"});
  SceneFaults faults;
  ReadIf(node, "missing_suites", [&](const JsonNode& list) {
    ExpectArray(list, 0, kMaxFaults);
    for (size_t i = 0; i < list->size(); ++i) {
      const JsonNode entry = ElementAt(list, i);
      ExpectObject(entry, {"name", "version"});
      const auto name = FindMember(entry, "name");
      const auto version = FindMember(entry, "version");
      // Both keys are required; ExpectObject above only refused other keys.
      if (!name || !version) ThrowValueError(entry, "expected {\"name\": suite name, \"version\": number}");
      faults.missing_suites.push_back({ReadString(*name, kMaxCallNameBytes), ReadInteger(*version, 0, 1000)});
    }
  });
  ReadIf(node, "failing_calls", [&](const JsonNode& list) {
    ExpectArray(list, 0, kMaxFaults);
    for (size_t i = 0; i < list->size(); ++i) {
      const JsonNode entry = ElementAt(list, i);
      ExpectObject(entry, {"call", "code", "nth"});
      const auto call = FindMember(entry, "call");
      const auto code = FindMember(entry, "code");
      if (!call || !code) ThrowValueError(entry, "expected {\"call\": name, \"code\": error code, \"nth\": use}");
      // nth starts at 1 and is replaced only by an explicit "nth" from 0 to 1000000. Codes run
      // from 1 to 0x7fffffff, so 0 is refused.
      SceneFaults::Call fault{ReadString(*call, kMaxCallNameBytes), ReadInteger(*code, 1, 0x7fffffff), 1};
      ReadIf(entry, "nth", [&](const JsonNode& n) { fault.nth = ReadInteger(n, 0, 1000000); });
      faults.failing_calls.push_back(std::move(fault));
    }
  });
  return faults;
}

Ordered PointJson(const minihost::Vec3& v) {
  // A z of 0 is left out, and ReadPoint restores it with its default of 0, so [x, y] round-trips.
  if (v[2] == 0.0) return Ordered::array({NumberJson(v[0]), NumberJson(v[1])});
  return Ordered::array({NumberJson(v[0]), NumberJson(v[1]), NumberJson(v[2])});
}

Ordered ScaleJson(const minihost::Vec3& v) {
  // A z of 100 is left out, matching ReadTransform's scale default of 100.
  if (v[2] == 100.0) return Ordered::array({NumberJson(v[0]), NumberJson(v[1])});
  return Ordered::array({NumberJson(v[0]), NumberJson(v[1]), NumberJson(v[2])});
}

const char* JustificationText(minihost::Justification j) {
  // Any justification other than left or right, kCenter included, writes "center".
  switch (j) {
  case minihost::Justification::kLeft:
    return "left";
  case minihost::Justification::kRight:
    return "right";
  default:
    return "center";
  }
}

} // namespace

SceneSetup ReadSceneSetup(const Json& document, const std::filesystem::path& scene_dir) {
  const JsonNode root = DocumentRoot(document);
  SceneSetup setup;
  // The presence of "layers" alone selects the layered form.
  if (FindMember(root, "layers")) {
    ExpectObject(root, {"composition", "layers", "compositions", "host"});
    // The composition is read before any layer, because layers default to its centre and
    // ReadLayeredScene expects setup.comp's settings to be read already.
    ReadIf(root, "composition", [&](const JsonNode& n) { setup.comp = ReadComposition(n, false); });
    ReadLayeredScene(root, scene_dir, setup);
    ReadIf(root, "host", [&](const JsonNode& n) { setup.faults = ReadFaults(n); });
    return setup;
  }
  ExpectObject(root, {"composition", "layer", "effect", "host", "compositions"});
  // ExpectObject above allows this key only so that this message can explain why compositions do
  // not belong here.
  if (const auto comps = FindMember(root, "compositions"))
    ThrowValueError(*comps, "compositions go with \"layers\": a scene with one \"layer\" has none");
  ReadIf(root, "composition", [&](const JsonNode& n) { setup.comp = ReadComposition(n, false); });
  if (const auto layer = FindMember(root, "layer")) {
    setup.layer = ReadLayer(*layer, setup.comp, false);
  } else {
    // Without a "layer" key an empty object is read at path "layer", so the defaults are still
    // checked. The font is among them, and its error would name "layer.font".
    const Json empty = Json::object();
    setup.layer = ReadLayer(JsonNode{&empty, "layer"}, setup.comp, false);
  }
  ReadIf(root, "host", [&](const JsonNode& n) { setup.faults = ReadFaults(n); });
  return setup;
}

void PlaceScene(const SceneSetup& setup, minihost::Project& project) {
  // A layered setup replaces the main composition and all further compositions as they stand.
  if (setup.layered) {
    project.comp = setup.comp;
    project.compositions = setup.compositions;
    return;
  }
  std::vector<minihost::EffectInstance> effects(1);
  // A single-layer scene keeps the effects of the project's current layer, or one default instance
  // when there is no layer or no effect. The layer count is tested first, so layer() is called
  // only on a composition that has a layer.
  if (!project.comp.layers.empty() && !project.layer().effects.empty()) effects = std::move(project.layer().effects);
  project.comp = setup.comp;
  project.comp.layers.assign(1, setup.layer);
  project.layer().effects = std::move(effects);
  project.compositions.clear();
}

// Whole finite values below 9e15 in magnitude are written as integers, e.g. 30.0 as 30. Since 9e15
// lies below 2^53, each such value converts to long long exactly. Other values, 29.97 among them,
// stay doubles.
nlohmann::ordered_json NumberJson(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
    return Ordered(static_cast<long long>(value));
  return Ordered(value);
}

// Clamps to 0..255 and then rounds half away from zero: 127.5 gives 128, 300 gives 255 and -3
// gives 0.
std::uint8_t ColorByte(double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

std::string ColorText(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  // 16 bytes hold the longest form: "#", 8 hex digits and the terminator.
  char text[16];
  // Alpha 255 writes six digits, which ParseHexColor reads back with alpha 255.
  if (alpha == 255) {
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", red, green, blue);
  } else {
    std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", red, green, blue, alpha);
  }
  return text;
}

nlohmann::ordered_json CompositionJson(const minihost::Composition& comp) {
  std::optional<Ordered> time_base = TimeBaseJson(comp);
  Ordered j{{"width", comp.width}, {"height", comp.height}};
  // A rate the time base gives exactly is written once: a whole one as the
  // frame rate beside the base, any other (NTSC's 30000/1001) by the base
  // alone, as its decimals would only approximate it.
  if (!time_base || comp.frame_rate == std::floor(comp.frame_rate)) j["frame_rate"] = NumberJson(comp.frame_rate);
  j["duration"] = NumberJson(comp.duration);
  j["motion_blur"] = comp.motion_blur;
  j["shutter_angle"] = NumberJson(comp.shutter_angle);
  j["shutter_phase"] = NumberJson(comp.shutter_phase);
  j["background"] = comp.transparent ? std::string(kTransparent)
                                     : ColorText(comp.background[0], comp.background[1], comp.background[2]);
  if (time_base) j["time_base"] = std::move(*time_base);
  return j;
}

nlohmann::ordered_json LayerJson(const minihost::Layer& layer) {
  Ordered j;
  // The name is written only for layers of a "layers" list (trimmed), matching the keys LayerKeys
  // allows.
  if (layer.trimmed) j["name"] = layer.name;
  if (layer.type == minihost::LayerType::kNull) {
    j["type"] = "null";
  } else if (layer.type == minihost::LayerType::kImage || layer.type == minihost::LayerType::kVideo) {
    j["type"] = layer.type == minihost::LayerType::kImage ? "image" : "video";
    j["source"] = layer.source;
  } else if (layer.type == minihost::LayerType::kPrecomp) {
    j["type"] = "precomp";
    j["composition"] = layer.composition;
  } else if (layer.type == minihost::LayerType::kSolid) {
    j["type"] = "solid";
    j["width"] = layer.solid_width;
    j["height"] = layer.solid_height;
    j["color"] = ColorText(layer.solid_color[0], layer.solid_color[1], layer.solid_color[2]);
  } else {
    j["type"] = "text";
    j["text"] = layer.text;
    j["font"] = layer.font;
    j["font_size"] = NumberJson(layer.font_size);
    j["fill_color"] = ColorText(layer.fill_color[0], layer.fill_color[1], layer.fill_color[2]);
    j["justification"] = JustificationText(layer.justification);
    // auto is the default, so it is left out.
    if (layer.direction != minihost::TextDirection::kAuto)
      j["direction"] = layer.direction == minihost::TextDirection::kLeftToRight ? "ltr" : "rtl";
    j["line_spacing"] = NumberJson(layer.line_spacing);
    if (layer.box) j["box"] = Ordered::array({NumberJson((*layer.box)[0]), NumberJson((*layer.box)[1])});
  }
  j["in_point"] = NumberJson(layer.in_point);
  j["time_stretch"] = NumberJson(layer.time_stretch);
  j["motion_blur"] = layer.motion_blur;
  j["position"] = AnimatedJson(layer.position, PointJson);
  j["anchor_point"] = AnimatedJson(layer.anchor_point, PointJson);
  j["scale"] = AnimatedJson(layer.scale, ScaleJson);
  j["rotation"] = AnimatedJson(layer.rotation, NumberJson);
  if (layer.trimmed) {
    if (!layer.parent.empty()) j["parent"] = layer.parent;
    // Only a finite out point is written, since ReadNumber would refuse any other when the scene
    // is read back.
    if (std::isfinite(layer.out_point)) j["out_point"] = NumberJson(layer.out_point);
    j["opacity"] = AnimatedJson(layer.opacity, NumberJson);
    j["blend_mode"] = std::string(minihost::BlendModeName(layer.blend_mode));
  }
  return j;
}

} // namespace ravelline_render
