// Keyframed values in scene files: {"keyframes": [[time, value], ...]}, where
// a keyframe may carry a third element, its interpolation:
//
//   "linear"                                         the default
//   "hold"                                           the value holds until the next key
//   "ease"                                           {"in": [0, 33.333], "out": [0, 33.333]}
//   {"in": [speed, influence], "out": [speed, influence]}
//
// Speeds are in the value's units per second (along the straight path for
// points and colours), influences in percent of the segment's duration
// (0.1 to 100). A side left out of the object is linear. Key k's "out" and
// key k+1's "in" shape the segment between them (minihost/keyframe_ease.h).
#pragma once

#include <nlohmann/json.hpp>

#include "minihost/animated.h"
#include "minihost/keyframe_ease.h"
#include "tools/ravelline_render/scene/scene_json.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {

// A keyframe's third element. Throws SceneValueError.
minihost::KeyInterpolation ReadKeyInterpolation(const JsonNode& node);

// A keyframe's third element as scene files write it: the words "hold" and
// "ease" where they say it all, null for a linear key (which writes none).
nlohmann::ordered_json KeyInterpolationJson(const minihost::KeyInterpolation& key);

// A constant, or {"keyframes": [[time, value], ...]} with times in seconds,
// strictly increasing, each key optionally with its interpolation. `read`
// reads one value node. With `may_vary` false, keyframes are refused.
template <typename T, typename Read>
minihost::Animated<T> ReadAnimated(const JsonNode& node, Read read, bool may_vary = true) {
  minihost::Animated<T> animated;
  if (!IsKeyframed(node)) {
    animated.constant = read(node);
    return animated;
  }
  if (!may_vary) ThrowValueError(node, "this value cannot vary over time: expected a constant, got keyframes");
  ExpectObject(node, {"keyframes"});
  const JsonNode keys = *FindMember(node, "keyframes");
  ExpectArray(keys, 1, kMaxKeyframes);
  for (size_t i = 0; i < keys->size(); ++i) {
    const JsonNode key = ElementAt(keys, i);
    if (!key->is_array() || key->size() < 2 || key->size() > 3)
      ThrowValueError(key,
                      "expected a keyframe [time, value] or [time, value, interpolation], got " + DescribeValue(*key));
    const JsonNode time_node = ElementAt(key, 0);
    const double time = ReadNumber(time_node, kTimeRange);
    if (!animated.keyframes.empty() && !(time > animated.keyframes.back().first))
      ThrowValueError(time_node, "keyframe times must increase: " + NumberText(time) + " follows " +
                                     NumberText(animated.keyframes.back().first));
    animated.keyframes.emplace_back(time, read(ElementAt(key, 1)));
    if (key->size() < 3) continue;
    const minihost::KeyInterpolation interpolation = ReadKeyInterpolation(ElementAt(key, 2));
    if (interpolation.IsLinear()) continue;
    animated.interpolation.resize(i + 1);
    animated.interpolation[i] = interpolation;
  }
  animated.constant = animated.keyframes.front().second;
  return animated;
}

// A property as a constant, or {"keyframes": [[time, value], ...]} with each
// key's interpolation unless it is linear.
template <typename T, typename Write>
nlohmann::ordered_json AnimatedJson(const minihost::Animated<T>& animated, Write write) {
  if (!animated.IsAnimated()) return write(animated.constant);
  nlohmann::ordered_json keys = nlohmann::ordered_json::array();
  for (size_t i = 0; i < animated.keyframes.size(); ++i) {
    const auto& [time, value] = animated.keyframes[i];
    nlohmann::ordered_json key = {NumberJson(time), write(value)};
    if (nlohmann::ordered_json interpolation = KeyInterpolationJson(animated.InterpolationOf(i));
        !interpolation.is_null())
      key.push_back(std::move(interpolation));
    keys.push_back(std::move(key));
  }
  return {{"keyframes", std::move(keys)}};
}

} // namespace ravelline_render
