/*
 * Turns font contours into closed cubic paths in layer pixels. GlyphOutlines scales each glyph's
 * contours out of font units, flips y and offsets them by the glyph's position. ContourSegments
 * rotates each contour to start on an on-curve point and walks it into cubic segments, raising
 * quadratics to cubics on the way. OutlineFromSegments packs those segments into path vertices,
 * and OutlineSegment reads one back. Box collects bounds over the vertices and their tangent
 * points.
 */
#include "minihost/text/glyph_outlines.h"

#include <algorithm>

namespace minihost {
namespace {

// Linear interpolation: f = 0 gives a, f = 1 gives b, and 0.5 gives the midpoint.
PathPoint Mix(PathPoint a, PathPoint b, double f) { return PathPoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; }

// A segment whose four points coincide draws nothing, so emit drops it.
bool IsPoint(const CubicSegment& s) { return s.p0 == s.c1 && s.p0 == s.c2 && s.p0 == s.p1; }

// A contour's points rotated to begin after an on-curve start point and to end
// with it, so every curve has its end point in the sequence.
struct StartedContour {
  PathPoint start;
  GlyphContour sequence;
};

// Example: points Q, A(on), B(on) give start A and the sequence B, Q, A. The function returns
// false only for a contour that has cubic controls but no on-curve point.
bool StartContour(const GlyphContour& contour, StartedContour* out) {
  const auto on =
      std::find_if(contour.begin(), contour.end(), [](const GlyphPoint& p) { return p.kind == PointKind::kOn; });
  if (on != contour.end()) {
    out->start = PathPoint{on->x, on->y};
    out->sequence.assign(on + 1, contour.end());
    out->sequence.insert(out->sequence.end(), contour.begin(), on);
  } else {
    // Only quadratic control points: the contour starts between the last and the first.
    if (std::any_of(contour.begin(), contour.end(),
                    [](const GlyphPoint& p) { return p.kind != PointKind::kQuadratic; }))
      return false;
    // Example: all-quadratic Q1, Q2, Q3 start at the midpoint of Q3 and Q1.
    out->start =
        Mix(PathPoint{contour.back().x, contour.back().y}, PathPoint{contour.front().x, contour.front().y}, 0.5);
    out->sequence = contour;
  }
  // Ending the sequence on the start point makes the walk finish where it began, which closes the
  // contour.
  out->sequence.push_back(GlyphPoint{out->start.x, out->start.y, PointKind::kOn});
  return true;
}

} // namespace

CubicSegment StraightSegment(PathPoint p0, PathPoint p1) { return CubicSegment{p0, p0, p1, p1}; }

CubicSegment RaiseQuadratic(PathPoint p0, PathPoint q, PathPoint p1) {
  return CubicSegment{p0, Mix(p0, q, 2.0 / 3.0), Mix(p1, q, 2.0 / 3.0), p1};
}

// Bernstein form: t = 0 gives p0 and t = 1 gives p1. At t = 0.5 the four points weigh 1/8, 3/8,
// 3/8 and 1/8.
PathPoint PointOnCubic(const CubicSegment& s, double t) {
  const double u = 1.0 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return PathPoint{a * s.p0.x + b * s.c1.x + c * s.c2.x + d * s.p1.x,
                   a * s.p0.y + b * s.c1.y + c * s.c2.y + d * s.p1.y};
}

std::vector<CubicSegment> ContourSegments(const GlyphContour& contour) {
  std::vector<CubicSegment> segments;
  StartedContour started;
  // An empty contour, or one with no on point and some cubic control, gives no segments.
  if (contour.empty() || !StartContour(contour, &started)) return segments;
  const GlyphContour& seq = started.sequence;
  auto at = [&](size_t i) { return PathPoint{seq[i].x, seq[i].y}; };
  auto emit = [&](const CubicSegment& s) {
    if (!IsPoint(s)) segments.push_back(s);
  };

  PathPoint current = started.start;
  size_t i = 0;
  while (i < seq.size()) {
    switch (seq[i].kind) {
    case PointKind::kOn:
      emit(StraightSegment(current, at(i)));
      current = at(i);
      ++i;
      break;
    case PointKind::kQuadratic: {
      // Consecutive quadratic controls imply an on-curve point midway between them.
      PathPoint control = at(i++);
      // seq[i] stays in range because the sequence ends with an on point, and that point stops
      // this loop.
      while (seq[i].kind == PointKind::kQuadratic) {
        // Example: controls (0,0) and (10,0) imply an on point at (5,0).
        const PathPoint middle = Mix(control, at(i), 0.5);
        emit(RaiseQuadratic(current, control, middle));
        current = middle;
        control = at(i++);
      }
      // The empty result drops the whole contour, and GlyphOutlines then skips it.
      if (seq[i].kind != PointKind::kOn) return {}; // a cubic control after a quadratic one
      emit(RaiseQuadratic(current, control, at(i)));
      current = at(i++);
      break;
    }
    case PointKind::kCubic:
      // Two cubic controls must be followed by an on point; any other pattern drops the whole
      // contour.
      if (i + 2 >= seq.size() || seq[i + 1].kind != PointKind::kCubic || seq[i + 2].kind != PointKind::kOn) return {};
      emit(CubicSegment{current, at(i), at(i + 1), at(i + 2)});
      current = at(i + 2);
      i += 3;
      break;
    }
  }
  return segments;
}

// Vertex k takes segment k's start, its first control as tan_out, and the previous segment's
// second control as tan_in. The index wraps, so vertex 0's tan_in comes from the last segment.
// This relies on each segment starting where the one before it ends, as ContourSegments returns
// them.
Outline OutlineFromSegments(const std::vector<CubicSegment>& segments) {
  Outline outline;
  const size_t n = segments.size();
  outline.vertices.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const CubicSegment& s = segments[k];
    const CubicSegment& before = segments[(k + n - 1) % n];
    outline.vertices[k] = PF_PathVertex{s.p0.x, s.p0.y, before.c2.x, before.c2.y, s.c1.x, s.c1.y};
  }
  return outline;
}

// Reads back one segment as OutlineFromSegments stored it. The outline must not be empty, because
// the modulo divides by its size.
CubicSegment OutlineSegment(const Outline& outline, size_t k) {
  const PF_PathVertex& a = outline.vertices[k];
  const PF_PathVertex& b = outline.vertices[(k + 1) % outline.vertices.size()];
  return CubicSegment{{a.x, a.y}, {a.tan_out_x, a.tan_out_y}, {b.tan_in_x, b.tan_in_y}, {b.x, b.y}};
}

// Returns nothing when the layout has no font. glyph.font indexes layout.fonts, and at() throws
// when that index is out of range.
std::vector<Outline> GlyphOutlines(const TextLayout& layout) {
  std::vector<Outline> outlines;
  if (!layout.font) return outlines;
  for (size_t g = 0; g < layout.glyphs.size(); ++g) {
    const PlacedGlyph& glyph = layout.glyphs[g];
    const Font& font = *layout.fonts.at(glyph.font);
    // Example: a 48-pixel size with a 2048-unit em scales by 0.0234375, so a point 1000 units up
    // sits 23.4375 pixels above the glyph's y.
    const double scale = layout.font_size / font.units_per_em();
    // Each contour is taken by value, so it is moved into layer pixels in place.
    for (GlyphContour contour : font.Contours(glyph.glyph_id)) {
      for (GlyphPoint& p : contour) {
        p.x = glyph.x + p.x * scale;
        p.y = glyph.y - p.y * scale; // font y grows upward, layer y downward
      }
      const auto segments = ContourSegments(contour);
      if (segments.empty()) continue;
      outlines.push_back(OutlineFromSegments(segments));
      // Records the glyph's index in the layout, not its glyph id.
      outlines.back().glyph = g;
    }
  }
  return outlines;
}

// The first point sets both corners; every later point widens them.
void Box::Add(double x, double y) {
  if (empty) {
    min_x = max_x = x;
    min_y = max_y = y;
    empty = false;
    return;
  }
  min_x = std::min(min_x, x);
  max_x = std::max(max_x, x);
  min_y = std::min(min_y, y);
  max_y = std::max(max_y, y);
}

// Adding the other box's two corners is enough, since they bound it.
void Box::Add(const Box& other) {
  if (other.empty) return;
  Add(other.min_x, other.min_y);
  Add(other.max_x, other.max_y);
}

// An empty box neither contains nor is contained, so an empty inner box gives false.
bool Box::Contains(const Box& inner) const {
  return !empty && !inner.empty && min_x <= inner.min_x && inner.max_x <= max_x && min_y <= inner.min_y &&
         inner.max_y <= max_y;
}

// Tangent points count because a cubic stays inside the hull of its control points. This makes the
// box cover curves that bulge past their vertices.
Box OutlineBox(const Outline& outline) {
  Box box;
  for (const PF_PathVertex& v : outline.vertices) {
    box.Add(v.x, v.y);
    box.Add(v.tan_in_x, v.tan_in_y);
    box.Add(v.tan_out_x, v.tan_out_y);
  }
  return box;
}

Box OutlinesBox(const std::vector<Outline>& outlines) {
  Box box;
  for (const Outline& outline : outlines) box.Add(OutlineBox(outline));
  return box;
}

} // namespace minihost
