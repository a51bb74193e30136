// A property that is a constant or keyframed over composition time (seconds).
// Between keyframes values interpolate linearly, or hold for discrete
// properties; before the first and after the last keyframe they hold.
#pragma once

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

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

template <typename T>
struct Animated {
  T constant{};
  std::vector<std::pair<double, T>> keyframes; // sorted by time; empty: constant
  bool hold = false;                           // discrete: step from key to key

  Animated() = default;
  Animated(T value) : constant(value) {} // NOLINT: a constant converts implicitly

  bool IsAnimated() const { return !keyframes.empty(); }

  T At(double seconds) const {
    if (keyframes.empty()) return constant;
    if (seconds <= keyframes.front().first) return keyframes.front().second;
    if (seconds >= keyframes.back().first) return keyframes.back().second;
    auto next = std::upper_bound(keyframes.begin(), keyframes.end(), seconds,
                                 [](double t, const std::pair<double, T>& key) { return t < key.first; });
    auto prev = next - 1;
    if (hold) return prev->second;
    const double span = next->first - prev->first;
    const double f = span > 0 ? (seconds - prev->first) / span : 0.0;
    return Lerp(prev->second, next->second, f);
  }

  // Sets the value everywhere: keyframes are dropped.
  void Set(T value) {
    keyframes.clear();
    constant = value;
  }
};

} // namespace minihost
