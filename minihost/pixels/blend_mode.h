// How a layer's pixels mix with the composition beneath it, and the names a
// scene file gives the modes. Pure names here; the pixel formulas live in
// blending.h.
#pragma once

#include <optional>
#include <string_view>

namespace minihost {

enum class BlendMode { kNormal, kAdd, kScreen, kMultiply, kOverlay, kLighten, kDarken, kDifference };

struct BlendModeNaming {
  BlendMode mode;
  std::string_view name;
};

// Every mode with its name in scene files, once.
inline constexpr BlendModeNaming kBlendModeNames[] = {
    {BlendMode::kNormal, "normal"},   {BlendMode::kAdd, "add"},
    {BlendMode::kScreen, "screen"},   {BlendMode::kMultiply, "multiply"},
    {BlendMode::kOverlay, "overlay"}, {BlendMode::kLighten, "lighten"},
    {BlendMode::kDarken, "darken"},   {BlendMode::kDifference, "difference"},
};

// The mode's name in scene files; empty for a value that names no mode.
constexpr std::string_view BlendModeName(BlendMode mode) {
  for (const BlendModeNaming& n : kBlendModeNames) {
    if (n.mode == mode) return n.name;
  }
  return {};
}

// The mode a scene file's name stands for (exact, lower case); none for an
// unknown name.
constexpr std::optional<BlendMode> BlendModeFromName(std::string_view name) {
  for (const BlendModeNaming& n : kBlendModeNames) {
    if (n.name == name) return n.mode;
  }
  return std::nullopt;
}

} // namespace minihost
