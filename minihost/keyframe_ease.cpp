/*
 * Evaluates eased keyframe segments: side speeds and influences become Bézier control points,
 * SolveMonotoneBezier finds the parameter whose time coordinate matches the asked time, and the
 * value polynomial is evaluated there.
 */
#include "minihost/keyframe_ease.h"

#include <algorithm>
#include <cmath>

namespace minihost {
namespace {

// Enough steps for bisection alone to narrow [0, 1] past double precision.
constexpr int kMaxSolverSteps = 100;

// A cubic Bézier coordinate with ends c0, c3 and inner controls c1, c2.
double Bezier(double c0, double c1, double c2, double c3, double u) {
  const double v = 1.0 - u;
  return c0 * v * v * v + 3.0 * c1 * u * v * v + 3.0 * c2 * u * u * v + c3 * u * u * u;
}

// d/du of Bezier(0, p1, p2, 1, u).
double BezierSlope(double p1, double p2, double u) {
  const double v = 1.0 - u;
  return 3.0 * p1 * v * v + 6.0 * (p2 - p1) * u * v + 3.0 * (1.0 - p2) * u * u;
}

double Fraction(double influence_percent) { return std::clamp(influence_percent / 100.0, 0.0, 1.0); }

} // namespace

double SolveMonotoneBezier(double p1, double p2, double x, double tolerance) {
  if (!(x > 0.0)) return 0.0;
  if (x >= 1.0) return 1.0;
  double low = 0.0;
  double high = 1.0;
  double u = x;
  for (int step = 0; step < kMaxSolverSteps; ++step) {
    const double error = Bezier(0.0, p1, p2, 1.0, u) - x;
    if (std::fabs(error) <= tolerance) break;
    (error < 0.0 ? low : high) = u;
    const double slope = BezierSlope(p1, p2, u);
    // Where the slope is 0, as at u = 0 when p1 is 0, the step is set to low, which fails the
    // strict bracket test and falls back to bisection.
    const double newton = slope > 0.0 ? u - error / slope : low;
    u = newton > low && newton < high ? newton : 0.5 * (low + high);
  }
  return u;
}

double EasedSegmentValue(const CurveSegment& segment, const std::optional<TemporalEase>& out,
                         const std::optional<TemporalEase>& in, double seconds) {
  const double span = segment.t1 - segment.t0;
  if (!(span > 0.0)) return segment.v0;
  const double x = std::clamp((seconds - segment.t0) / span, 0.0, 1.0);
  if (!out && !in) return segment.v0 + (segment.v1 - segment.v0) * x;
  // For example, values 0 to 10 over 2 s with only the out side eased: the in side gets speed 5
  // and influence a third, so c2 = 10 - 5 * (1/3) * 2 ≈ 6.67.
  const TemporalEase linear{(segment.v1 - segment.v0) / span, kLinearSideInfluence};
  const TemporalEase leave = out.value_or(linear);
  const TemporalEase reach = in.value_or(linear);
  const double out_pull = Fraction(leave.influence);
  const double in_pull = Fraction(reach.influence);
  // The tolerance is in seconds but x is a fraction of the span, so it is scaled: 1e-9 s over 2 s
  // is 5e-10.
  const double u = SolveMonotoneBezier(out_pull, 1.0 - in_pull, x, kEaseTimeTolerance / span);
  const double c1 = segment.v0 + leave.speed * out_pull * span;
  const double c2 = segment.v1 - reach.speed * in_pull * span;
  return Bezier(segment.v0, c1, c2, segment.v1, u);
}

double EasedPathFraction(double length, double t0, double t1, const std::optional<TemporalEase>& out,
                         const std::optional<TemporalEase>& in, double seconds) {
  if (!(length > 0.0)) return 0.0;
  return EasedSegmentValue(CurveSegment{t0, 0.0, t1, length}, out, in, seconds) / length;
}

} // namespace minihost
