// Glyph contours become closed cubic paths: straight segments keep their
// tangents on their ends, quadratic segments are raised exactly.
#include <gtest/gtest.h>

#include <cmath>

#include "minihost/text/glyph_outlines.h"
#include "minihost/text/text_layout.h"

namespace minihost {
namespace {

// A quadratic Bézier at t, with u = 1 - t: u²·p0 + 2ut·q + t²·p1.
PathPoint OnQuadratic(PathPoint p0, PathPoint q, PathPoint p1, double t) {
  const double u = 1 - t;
  return PathPoint{u * u * p0.x + 2 * u * t * q.x + t * t * p1.x, u * u * p0.y + 2 * u * t * q.y + t * t * p1.y};
}

void ExpectNear(PathPoint a, PathPoint b, double tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

// Each segment starts where the one before ends; the last ends at the first's start.
void ExpectClosedChain(const std::vector<CubicSegment>& segments) {
  ASSERT_FALSE(segments.empty());
  for (size_t k = 0; k < segments.size(); ++k) {
    // The modulo wraps the last segment to the first; equality is exact, so shared ends must be
    // the same values.
    EXPECT_EQ(segments[k].p1, segments[(k + 1) % segments.size()].p0) << "segment " << k;
  }
}

TEST(OutlinePathsTest, RaisedQuadraticTracesTheQuadratic) {
  const struct {
    PathPoint p0, q, p1;
  } cases[] = {{{0, 0}, {50, 100}, {100, 0}}, {{-3.5, 7}, {12.25, -40}, {9, 81}}, {{1, 1}, {1, 1}, {5, 1}}};
  for (const auto& c : cases) {
    const CubicSegment s = RaiseQuadratic(c.p0, c.q, c.p1);
    // Matching at five values of t within 1e-12 shows the cubic is the same curve, not an
    // approximation.
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      ExpectNear(PointOnCubic(s, t), OnQuadratic(c.p0, c.q, c.p1, t), 1e-12, "t = " + std::to_string(t));
    }
  }
  // A straight segment puts each control on its own end point, so both end tangents are zero.
  const CubicSegment line = StraightSegment({1, 2}, {7, -4});
  EXPECT_EQ(line.c1, line.p0);
  EXPECT_EQ(line.c2, line.p1);
}

TEST(OutlinePathsTest, ContoursOfEveryPointKindCloseUp) {
  using K = PointKind;
  const struct {
    const char* name;
    GlyphContour contour;
    size_t segments;
  } cases[] = {
      {"square", {{0, 0, K::kOn}, {10, 0, K::kOn}, {10, 10, K::kOn}, {0, 10, K::kOn}}, 4},
      {"square with the first point repeated", {{0, 0, K::kOn}, {10, 0, K::kOn}, {10, 10, K::kOn}, {0, 0, K::kOn}}, 3},
      {"only quadratic controls",
       {{10, 0, K::kQuadratic}, {10, 10, K::kQuadratic}, {0, 10, K::kQuadratic}, {0, 0, K::kQuadratic}},
       4},
      {"starting on a quadratic control", {{5, -5, K::kQuadratic}, {10, 0, K::kOn}, {0, 0, K::kOn}}, 2},
      {"cubic", {{0, 0, K::kOn}, {3, 5, K::kCubic}, {7, 5, K::kCubic}, {10, 0, K::kOn}}, 2},
      {"single point", {{4, 4, K::kOn}}, 0},
  };
  // The repeated first point gives three segments, not four; all-quadratic points get implied
  // on-curve points between them; a lone point gives no segments.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto segments = ContourSegments(c.contour);
    EXPECT_EQ(segments.size(), c.segments);
    if (c.segments > 0) ExpectClosedChain(segments);
  }
}

TEST(OutlinePathsTest, ImpliedOnCurvePointsLieBetweenQuadraticControls) {
  using K = PointKind;
  const GlyphContour contour{{0, 0, K::kOn}, {10, 0, K::kQuadratic}, {10, 10, K::kQuadratic}, {0, 10, K::kOn}};
  const auto segments = ContourSegments(contour);
  ASSERT_EQ(segments.size(), 3u);
  // The implied on-curve point is the midpoint of the two controls (10,0) and (10,10), which is
  // (10,5).
  EXPECT_EQ(segments[0].p1, (PathPoint{10, 5}));
  ExpectNear(PointOnCubic(segments[0], 0.5), OnQuadratic({0, 0}, {10, 0}, {10, 5}, 0.5), 1e-12, "first half");
  ExpectNear(PointOnCubic(segments[1], 0.5), OnQuadratic({10, 5}, {10, 10}, {0, 10}, 0.5), 1e-12, "second half");
}

TEST(OutlinePathsTest, PathVerticesCarryTheSegmentsTangents) {
  using K = PointKind;
  const auto segments = ContourSegments({{0, 0, K::kOn}, {10, 0, K::kQuadratic}, {10, 10, K::kOn}, {0, 10, K::kOn}});
  const Outline outline = OutlineFromSegments(segments);
  // The outline has one vertex per segment.
  ASSERT_EQ(outline.segment_count(), A_long(segments.size()));
  for (size_t k = 0; k < segments.size(); ++k) {
    // Converting segments to an outline and back must keep all four points of every segment
    // exactly.
    const CubicSegment s = OutlineSegment(outline, k);
    EXPECT_EQ(s.p0, segments[k].p0);
    EXPECT_EQ(s.c1, segments[k].c1);
    EXPECT_EQ(s.c2, segments[k].c2);
    EXPECT_EQ(s.p1, segments[k].p1);
  }
}

// DejaVu Sans is a TrueType font: every segment of its outlines is straight
// (tangents on the ends) or a raised quadratic (both tangents point at one control).
TEST(OutlinePathsTest, FontOutlinesAreStraightOrRaisedQuadratics) {
  Layer layer;
  layer.text = "Hello world & 8@Qg";
  layer.font_size = 73.5;
  const auto outlines = GlyphOutlines(LayoutText(layer));
  ASSERT_FALSE(outlines.empty());
  size_t curves = 0;
  for (size_t i = 0; i < outlines.size(); ++i) {
    for (size_t k = 0; k < outlines[i].vertices.size(); ++k) {
      const CubicSegment s = OutlineSegment(outlines[i], k);
      // Straight segments have their controls on their ends and are skipped.
      if (s.c1 == s.p0 && s.c2 == s.p1) continue;
      ++curves;
      // A raised quadratic has c1 = p0 + ⅔(q - p0) and c2 = p1 + ⅔(q - p1), so extending each by
      // 1.5 from its end reaches the same control q.
      const PathPoint from_start{s.p0.x + 1.5 * (s.c1.x - s.p0.x), s.p0.y + 1.5 * (s.c1.y - s.p0.y)};
      const PathPoint from_end{s.p1.x + 1.5 * (s.c2.x - s.p1.x), s.p1.y + 1.5 * (s.c2.y - s.p1.y)};
      ExpectNear(from_start, from_end, 1e-9, "outline " + std::to_string(i) + " segment " + std::to_string(k));
    }
  }
  // More than 20 curved segments make sure the check above really ran.
  EXPECT_GT(curves, 20u);
}

TEST(OutlinePathsTest, OutlineBoxHoldsVerticesAndTangents) {
  Outline outline;
  // The box spans tangent points as well as vertices: -2, -4, 11 and 8 are all tangent
  // coordinates.
  outline.vertices = {PF_PathVertex{0, 0, -2, 1, 3, -4}, PF_PathVertex{10, 5, 9, 8, 11, 6}};
  const Box box = OutlineBox(outline);
  EXPECT_EQ(box.min_x, -2);
  EXPECT_EQ(box.min_y, -4);
  EXPECT_EQ(box.max_x, 11);
  EXPECT_EQ(box.max_y, 8);
  // An outline with no vertices gives an empty box.
  EXPECT_TRUE(OutlineBox(Outline{}).empty);
}

} // namespace
} // namespace minihost
