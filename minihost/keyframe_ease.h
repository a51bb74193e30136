// Temporal ease between keyframes, as a compositing host's keyframes have it.
//
// A segment from key k at (t0, v0) to key k+1 at (t1, v1) is a cubic Bézier
// over (time, value). Key k's out side places the first control point at
// (t0 + out.influence * span, v0 + out.speed * out.influence * span), key
// k+1's in side the second at (t1 - in.influence * span, v1 - in.speed *
// in.influence * span), influences as fractions of the span t1 - t0. The value
// at a time solves the time polynomial for the curve parameter and evaluates
// the value polynomial there. Influences of at most 100 % keep the time
// polynomial monotone, so every time has one parameter.
#pragma once

#include <optional>

namespace minihost {

// One side of a keyframe's ease: the speed the value leaves the key with
// (out) or reaches it with (in), and how far into the segment that speed
// pulls.
struct TemporalEase {
  double speed = 0.0;     // value units per second; along the path for points and colours
  double influence = 0.0; // percent of the segment's duration, above 0 and at most 100

  bool operator==(const TemporalEase&) const = default;
};

// The scene files' word "ease": leave and reach every key at rest, pulling a
// third of the way.
inline constexpr TemporalEase kEaseAtRest{0.0, 33.333};

// How a keyframe interpolates. Unset sides are linear. A holding key keeps its
// value until the next key; its own sides are unused (the segment into it is
// linear on its side).
struct KeyInterpolation {
  bool hold = false;
  std::optional<TemporalEase> in;  // towards the previous key
  std::optional<TemporalEase> out; // towards the next key

  bool IsLinear() const { return !hold && !in && !out; }
  bool operator==(const KeyInterpolation&) const = default;
};

inline constexpr KeyInterpolation kLinearKey{};

// A segment of a one-dimensional curve, t0 < t1.
struct CurveSegment {
  double t0 = 0.0;
  double v0 = 0.0;
  double t1 = 1.0;
  double v1 = 0.0;
};

// The influence a linear side takes when the other side eases, percent; it
// moves at the segment's average speed.
inline constexpr double kLinearSideInfluence = 100.0 / 3.0;

// How closely a time is matched on the curve, seconds.
inline constexpr double kEaseTimeTolerance = 1e-9;

// The parameter u in [0, 1] at which the cubic Bézier with ends 0 and 1 and
// inner control coordinates p1, p2 (both in [0, 1], so the curve is
// monotone) reaches `x`, to within `tolerance`: Newton steps kept inside a
// shrinking bracket, bisection where a step would leave it.
double SolveMonotoneBezier(double p1, double p2, double x, double tolerance);

// The value at `seconds` (clamped to the segment) when key k leaves with
// `out` and key k+1 is reached with `in`. A linear (unset) side moves at the
// segment's average speed with kLinearSideInfluence; both sides unset give
// the straight line.
double EasedSegmentValue(const CurveSegment& segment, const std::optional<TemporalEase>& out,
                         const std::optional<TemporalEase>& in, double seconds);

// The fraction of a straight path of `length` covered at `seconds` between
// keys at t0 and t1, speeds along the path: the eased distance over the
// length, 0 for a path of no length.
double EasedPathFraction(double length, double t0, double t1, const std::optional<TemporalEase>& out,
                         const std::optional<TemporalEase>& in, double seconds);

} // namespace minihost
