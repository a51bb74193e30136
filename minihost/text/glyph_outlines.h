// Glyph outlines as the host hands them to effects: every glyph contour is one
// closed path of cubic Bezier segments in the layer's pixel frame (which the
// host maps into the layer's frame before it hands them out,
// minihost/services/text_services.cpp).
//
// A path of n vertices has n segments: segment k runs from vertex k to vertex
// (k + 1) mod n with control points vertex k's tan_out and vertex k+1's tan_in
// (absolute positions). A straight segment has its tangents on its end points;
// a quadratic segment is raised exactly to a cubic.
#pragma once

#include <vector>

#include "minihost/text/font.h"
#include "minihost/text/text_layout.h"
#include "pf_path.h"

namespace minihost {

struct PathPoint {
  double x = 0, y = 0;
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

struct CubicSegment {
  PathPoint p0, c1, c2, p1;
};

CubicSegment StraightSegment(PathPoint p0, PathPoint p1);
// The cubic that traces the quadratic p0, q, p1 exactly:
// c1 = p0 + 2/3 (q - p0), c2 = p1 + 2/3 (q - p1).
CubicSegment RaiseQuadratic(PathPoint p0, PathPoint q, PathPoint p1);
PathPoint PointOnCubic(const CubicSegment& s, double t);

// A closed contour as cubic segments in order, each starting where the one
// before ends and the last ending where the first starts. Zero-length segments
// are dropped; a contour without any extent gives none.
std::vector<CubicSegment> ContourSegments(const GlyphContour& contour);

struct Outline {
  std::vector<PF_PathVertex> vertices; // closed: the last vertex joins the first
  size_t glyph = 0;                    // index of its glyph in the layout
  A_long segment_count() const { return A_long(vertices.size()); }
};

Outline OutlineFromSegments(const std::vector<CubicSegment>& segments);
// The cubic segment k of a path (from vertex k to the next, wrapping).
CubicSegment OutlineSegment(const Outline& outline, size_t k);

// Every contour of every glyph, glyph by glyph in the layout's visual order
// (left to right along each line, lines from the top, whatever the direction
// of the text) and, within a glyph, in the font's order (a counter may come
// before or after its outer contour). Glyphs without contours (spaces) add
// nothing.
std::vector<Outline> GlyphOutlines(const TextLayout& layout);

// An axis-aligned box; `empty` until a point is added.
struct Box {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool empty = true;
  void Add(double x, double y);
  void Add(const Box& other);
  bool Contains(const Box& inner) const;
};

// The box over every vertex and both tangent points of every vertex; it holds
// the whole path.
Box OutlineBox(const Outline& outline);
Box OutlinesBox(const std::vector<Outline>& outlines);

} // namespace minihost
