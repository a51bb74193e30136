/*
 * Checks vertex scaling and how AppendVertex grows an outline's bounds to cover each vertex point
 * and both of its tangent points.
 */
#include "text/outline_geometry.h"

#include <gtest/gtest.h>

#include "text_test_support.h"

namespace ravelline_test {
namespace {

TEST(ScaleVertex, ScalesXValuesBySxAndYValuesBySy) {
  // The three x fields scale by 0.5 and the three y fields by 0.25: 2 -> 1, 4 -> 1, 6 -> 3, 8 ->
  // 2, 10 -> 5, 12 -> 3.
  const PF_PathVertex scaled = ravelline::ScaleVertex({2, 4, 6, 8, 10, 12}, 0.5, 0.25);
  EXPECT_EQ(scaled.x, 1);
  EXPECT_EQ(scaled.y, 1);
  EXPECT_EQ(scaled.tan_in_x, 3);
  EXPECT_EQ(scaled.tan_in_y, 2);
  EXPECT_EQ(scaled.tan_out_x, 5);
  EXPECT_EQ(scaled.tan_out_y, 3);
}

struct BoundsCase {
  const char* name;
  std::vector<PF_PathVertex> vertices;
  Bounds expected;
};

TEST(AppendVertex, BoundsCoverVerticesAndTangentsTable) {
  // In the tangents case the box runs in x from 3 (a tan_in) to 12 (a tan_out) and in y from 2 to
  // 9, none of them vertex points; with no vertices the bounds stay all zero.
  const BoundsCase cases[] = {
      {"no vertices: all zero", {}, {0, 0, 0, 0}},
      {"one vertex with tangents at its point", {{5, 7, 5, 7, 5, 7}}, {5, 7, 5, 7}},
      {"the box starts at the first vertex, not at 0",
       {{20, 30, 20, 30, 20, 30}, {25, 40, 25, 40, 25, 40}},
       {20, 30, 25, 40}},
      {"tangents reach beyond the vertices", {{5, 5, 3, 8, 7, 2}, {6, 6, 6, 9, 12, 6}}, {3, 2, 12, 9}},
      {"negative coordinates", {{-5, -6, -7, -1, -2, -9}}, {-7, -9, -2, -1}},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextOutline outline;
    for (const PF_PathVertex& vertex : c.vertices) ravelline::AppendVertex(outline, vertex);
    EXPECT_EQ(outline.vertices.size(), c.vertices.size());
    EXPECT_TRUE(SameBounds(outline.bounds, c.expected)) << Describe(outline.bounds);
  }
}

} // namespace
} // namespace ravelline_test
