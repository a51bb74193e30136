// A property that is a constant or keyframed over composition time (seconds).
// Between keyframes values interpolate as their keys say (keyframe_ease.h):
// linearly unless a key eases or holds; discrete properties hold from key to
// key. Before the first and after the last keyframe they hold.
//
// Numbers ease over their value. Points and colours (arrays of more than one
// number) move on the straight line between keys and ease over the distance
// along it, so their speeds are along the path.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "minihost/keyframe_ease.h"

namespace minihost {

template <typename T>
T Lerp(const T& a, const T& b, double f) {
  if constexpr (std::is_arithmetic_v<T>) {
    return static_cast<T>(a + (b - a) * f);
  } else {
    T out = a;
    for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] + (b[i] - a[i]) * f;
    return out;
  }
}

// The straight-line distance between two points or colours.
template <typename T>
double PathLength(const T& a, const T& b) {
  double sum = 0.0;
  for (size_t i = 0; i < std::min<size_t>(a.size(), b.size()); ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
  return std::sqrt(sum);
}

// The value at `seconds` between keys `from` and `to` when at least one side
// eases.
template <typename T>
T EasedBetween(const std::pair<double, T>& from, const std::pair<double, T>& to, const std::optional<TemporalEase>& out,
               const std::optional<TemporalEase>& in, double seconds) {
  if constexpr (std::is_arithmetic_v<T>) {
    return static_cast<T>(
        EasedSegmentValue({from.first, double(from.second), to.first, double(to.second)}, out, in, seconds));
  } else {
    if (from.second.size() == 1 && to.second.size() == 1) {
      T value = from.second;
      value[0] = EasedSegmentValue({from.first, from.second[0], to.first, to.second[0]}, out, in, seconds);
      return value;
    }
    const double length = PathLength(from.second, to.second);
    return Lerp(from.second, to.second, EasedPathFraction(length, from.first, to.first, out, in, seconds));
  }
}

template <typename T>
struct Animated {
  T constant{};
  std::vector<std::pair<double, T>> keyframes; // sorted by time; empty: constant
  // How each keyframe interpolates, by index; keys past its end are linear.
  std::vector<KeyInterpolation> interpolation;
  bool hold = false; // discrete: step from key to key, whatever the keys say

  Animated() = default;
  Animated(T value) : constant(value) {} // NOLINT: a constant converts implicitly

  bool IsAnimated() const { return !keyframes.empty(); }

  const KeyInterpolation& InterpolationOf(size_t key) const {
    return key < interpolation.size() ? interpolation[key] : kLinearKey;
  }

  T At(double seconds) const {
    if (keyframes.empty()) return constant;
    if (seconds <= keyframes.front().first) return keyframes.front().second;
    if (seconds >= keyframes.back().first) return keyframes.back().second;
    auto next = std::upper_bound(keyframes.begin(), keyframes.end(), seconds,
                                 [](double t, const std::pair<double, T>& key) { return t < key.first; });
    auto prev = next - 1;
    if (hold) return prev->second;
    const size_t key = size_t(prev - keyframes.begin());
    const KeyInterpolation& leaving = InterpolationOf(key);
    const KeyInterpolation& reached = InterpolationOf(key + 1);
    if (leaving.hold) return prev->second;
    const std::optional<TemporalEase> out = leaving.out;
    const std::optional<TemporalEase> in = reached.hold ? std::nullopt : reached.in;
    if (out || in) return EasedBetween(*prev, *next, out, in, seconds);
    const double span = next->first - prev->first;
    const double f = span > 0 ? (seconds - prev->first) / span : 0.0;
    return Lerp(prev->second, next->second, f);
  }

  // Sets the value everywhere: keyframes are dropped.
  void Set(T value) {
    keyframes.clear();
    interpolation.clear();
    constant = value;
  }
};

} // namespace minihost
