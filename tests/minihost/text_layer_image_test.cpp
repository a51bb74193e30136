// The layer's own image: solids and text rasterised where their outlines are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "minihost/host.h"
#include "minihost/text/glyph_outlines.h"
#include "minihost/text/layer_image.h"
#include "minihost/text/text_cache.h"

namespace minihost {
namespace {

// A pixel buffer with padding after every row, so row strides are honoured.
struct Image {
  // The stride is wider than the width. Every byte starts as 7, so pixels and padding that were
  // never written can be told apart.
  Image(int w, int h, int pad_pixels = 3) : width(w), height(h), stride(w + pad_pixels) {
    pixels.assign(size_t(stride) * size_t(h), PF_Pixel{7, 7, 7, 7});
  }
  // Layer points scaled by `scale`, then moved so that the scaled point
  // (origin_x, origin_y) lands on the buffer's corner.
  RasterTarget Target(double origin_x, double origin_y, double scale = 1) {
    // The matrix is applied to a row vector: (x, y, 1) × M = (scale·x − origin_x, scale·y −
    // origin_y). For example, Target(-2, -1) sends layer point (0, 0) to pixel (2, 1).
    return Target(PF_FloatMatrix{{{scale, 0, 0}, {0, scale, 0}, {-origin_x, -origin_y, 1}}});
  }
  RasterTarget Target(const PF_FloatMatrix& layer_to_target) {
    // rowbytes counts bytes, so the padded stride is multiplied by the pixel size.
    return RasterTarget{pixels.data(), A_long(stride * sizeof(PF_Pixel)), width, height, layer_to_target};
  }
  const PF_Pixel& at(int x, int y) const { return pixels[size_t(y) * size_t(stride) + size_t(x)]; }
  // Each pixel adds alpha/255, so the sum approximates the covered area in pixels.
  double Coverage() const {
    double sum = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) sum += at(x, y).alpha / 255.0;
    return sum;
  }
  int width, height, stride;
  std::vector<PF_Pixel> pixels;
};

Layer CentredTextLayer(const char* text, double size) {
  Layer layer;
  layer.text = text;
  layer.font_size = size;
  layer.justification = Justification::kCenter;
  layer.fill_color = {200, 40, 90};
  return layer;
}

// Outlines flattened into straight edges.
struct Edge {
  PathPoint a, b;
};
// Each cubic segment is sampled at 32 equal parameter steps, which gives 32 chords. This
// approximates the true curve and is close enough for the 1% area check.
std::vector<Edge> Flatten(const std::vector<Outline>& outlines) {
  std::vector<Edge> edges;
  for (const Outline& outline : outlines) {
    for (size_t k = 0; k < outline.vertices.size(); ++k) {
      const CubicSegment s = OutlineSegment(outline, k);
      constexpr int kSteps = 32;
      for (int i = 0; i < kSteps; ++i) {
        edges.push_back(Edge{PointOnCubic(s, double(i) / kSteps), PointOnCubic(s, double(i + 1) / kSteps)});
      }
    }
  }
  return edges;
}

// Shoelace formula summed over all edges. The signed areas of the contours add, so a counter wound
// against its outer contour subtracts.
double FilledArea(const std::vector<Edge>& edges) {
  double twice = 0;
  for (const Edge& e : edges) twice += e.a.x * e.b.y - e.b.x * e.a.y;
  return std::abs(twice) / 2;
}

// Nonzero winding number. Upward edges with p on their left add 1, and downward edges with p on
// their right subtract 1. The test in y is half-open, so a vertex exactly on p's row is counted
// once.
int Winding(const std::vector<Edge>& edges, PathPoint p) {
  int winding = 0;
  for (const Edge& e : edges) {
    const double cross = (e.b.x - e.a.x) * (p.y - e.a.y) - (p.x - e.a.x) * (e.b.y - e.a.y);
    if (e.a.y <= p.y && e.b.y > p.y && cross > 0) ++winding;
    if (e.a.y > p.y && e.b.y <= p.y && cross < 0) --winding;
  }
  return winding;
}

double DistanceToEdges(const std::vector<Edge>& edges, PathPoint p) {
  double best = 1e300;
  for (const Edge& e : edges) {
    const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
    const double len2 = dx * dx + dy * dy;
    // Projects p onto the edge, clamped to the segment's ends. A zero-length edge uses its start
    // point.
    const double t = len2 > 0 ? std::clamp(((p.x - e.a.x) * dx + (p.y - e.a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - (e.a.x + t * dx), p.y - (e.a.y + t * dy)));
  }
  return best;
}

TEST(LayerImageTest, SolidIsARectangleOfItsColourFromTheOrigin) {
  Layer solid;
  solid.type = LayerType::kSolid;
  solid.solid_width = 10;
  solid.solid_height = 6;
  solid.solid_color = {10, 20, 30};
  Image image(16, 10);
  TextCache cache;
  // With origin (-2, -1), the 10 × 6 solid covers columns 2..11 and rows 1..6.
  ASSERT_TRUE(RasterizeLayer(solid, cache, image.Target(-2, -1)));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool inside = x >= 2 && x < 12 && y >= 1 && y < 7;
      // Pixels are alpha, red, green, blue. Pixels outside the solid are written transparent and
      // are not left at 7.
      const PF_Pixel want = inside ? PF_Pixel{255, 10, 20, 30} : PF_Pixel{0, 0, 0, 0};
      EXPECT_EQ(std::memcmp(&image.at(x, y), &want, sizeof want), 0) << x << ", " << y;
    }
    // Column `width` is the first padding pixel of the row.
    EXPECT_EQ(image.at(image.width, y).alpha, 7) << "row padding is not written";
  }
  const Box bounds = LayerBounds(solid, cache);
  EXPECT_EQ(bounds.min_x, 0);
  EXPECT_EQ(bounds.min_y, 0);
  EXPECT_EQ(bounds.max_x, 10);
  EXPECT_EQ(bounds.max_y, 6);
}

TEST(LayerImageTest, TextCoverageFillsItsOutlinesAndNothingElse) {
  const Layer layer = CentredTextLayer("Ho", 40);
  TextCache cache;
  const auto text = cache.Text(layer);
  const PixelRect rect = EnclosingPixels(LayerBounds(layer, cache));
  ASSERT_FALSE(rect.empty());
  // A two-pixel margin on every side, with ox and oy putting rect.left − 2 at column 0.
  Image image(rect.width() + 4, rect.height() + 4);
  const double ox = rect.left - 2, oy = rect.top - 2;
  ASSERT_TRUE(RasterizeLayer(layer, cache, image.Target(ox, oy)));

  const auto edges = Flatten(text->outlines);
  // Total coverage must match the flattened outline area to within 1%.
  EXPECT_NEAR(image.Coverage(), FilledArea(edges), 0.01 * FilledArea(edges));

  int inside = 0, outside = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const PF_Pixel& p = image.at(x, y);
      const PathPoint centre{ox + x + 0.5, oy + y + 0.5};
      if (p.alpha != 0) {
        EXPECT_EQ(p.red, 200);
        EXPECT_EQ(p.green, 40);
        EXPECT_EQ(p.blue, 90);
        const bool in_a_box = std::any_of(text->outlines.begin(), text->outlines.end(), [&](const Outline& o) {
          const PixelRect r = EnclosingPixels(OutlineBox(o));
          return centre.x > r.left && centre.x < r.right && centre.y > r.top && centre.y < r.bottom;
        });
        EXPECT_TRUE(in_a_box) << "coverage outside every outline box at " << x << ", " << y;
      }
      // Pixels within a pixel of an edge may be partly covered, so only pixels clearly inside or
      // clearly outside are checked.
      if (DistanceToEdges(edges, centre) < 1.0) continue; // anti-aliased edge pixels
      if (Winding(edges, centre) != 0) {
        ++inside;
        EXPECT_EQ(p.alpha, 255) << x << ", " << y;
      } else {
        ++outside;
        EXPECT_EQ(p.alpha, 0) << x << ", " << y;
      }
    }
  }
  EXPECT_GT(inside, 50);
  EXPECT_GT(outside, 50); // the counter of the o and the space around the glyphs
}

TEST(LayerImageTest, ScaledTargetHoldsAQuarterOfTheCoverageAtHalfResolution) {
  const Layer layer = CentredTextLayer("Hg", 60);
  TextCache cache;
  const PixelRect rect = EnclosingPixels(LayerBounds(layer, cache));
  Image full(rect.width() + 2, rect.height() + 2);
  Image half(rect.width() / 2 + 2, rect.height() / 2 + 2);
  ASSERT_TRUE(RasterizeLayer(layer, cache, full.Target(rect.left - 1, rect.top - 1)));
  // The scale is applied before the origin is subtracted, so the origin is halved too. Half
  // resolution should hold a quarter of the area, within 2%.
  ASSERT_TRUE(RasterizeLayer(layer, cache, half.Target(rect.left / 2.0 - 1, rect.top / 2.0 - 1, 0.5)));
  EXPECT_NEAR(half.Coverage(), full.Coverage() / 4, 0.02 * full.Coverage() / 4);
}

TEST(LayerImageTest, TextWithoutGlyphsIsTransparent) {
  const Layer layer = CentredTextLayer("   ", 40);
  TextCache cache;
  // Spaces give no outlines, so the bounds are empty. Rasterising still succeeds and clears the
  // target to zero.
  EXPECT_TRUE(LayerBounds(layer, cache).empty);
  Image image(8, 8);
  ASSERT_TRUE(RasterizeLayer(layer, cache, image.Target(-4, -4)));
  EXPECT_EQ(image.Coverage(), 0);
  EXPECT_EQ(image.at(3, 3).red, 0);
}

TEST(LayerImageTest, UnusableTargetsAreRefusedAndLeftAlone) {
  const Layer layer = CentredTextLayer("H", 20);
  TextCache cache;
  // Padding 0 makes rowbytes exactly one row of 4 pixels (16 bytes). Setting it to 4 below makes
  // it shorter than a row.
  Image image(4, 4, 0);
  RasterTarget no_pixels = image.Target(0, 0);
  no_pixels.pixels = nullptr;
  RasterTarget short_rows = image.Target(0, 0);
  short_rows.rowbytes = 4;
  RasterTarget no_width = image.Target(0, 0);
  no_width.width = 0;
  for (const RasterTarget& target : {no_pixels, short_rows, no_width}) {
    EXPECT_FALSE(RasterizeLayer(layer, cache, target));
  }
  // Refused targets are not written at all, so the first pixel keeps its 7.
  EXPECT_EQ(image.at(0, 0).alpha, 7);
}

// A layer scaled to nothing, or placed by a matrix that is not finite,
// covers nothing: the whole target is cleared, its row padding left alone.
TEST(LayerImageTest, AFlatOrUnboundedPlacementCoversNothing) {
  const Layer layer = CentredTextLayer("H", 20);
  TextCache cache;
  const double inf = std::numeric_limits<double>::infinity();
  // Each of these matrices has a zero determinant or a value that is not finite. Row (2, 3) and
  // row (4, 6) are proportional, so their determinant is 0.
  const PF_FloatMatrix placements[] = {
      {{{0, 0, 0}, {0, 0, 0}, {4, 10, 1}}},   // scale 0
      {{{1, 0, 0}, {0, 0, 0}, {4, 10, 1}}},   // flat in y
      {{{1, 0, 0}, {0, 1, 0}, {inf, 10, 1}}}, // placed at no finite point
      {{{NAN, 0, 0}, {0, 1, 0}, {4, 10, 1}}}, // not a number
      {{{2, 3, 0}, {4, 6, 0}, {4, 10, 1}}},   // rows in step
  };
  for (const PF_FloatMatrix& m : placements) {
    Image image(12, 12);
    // Rasterising still reports success; it only writes nothing but zeros.
    ASSERT_TRUE(RasterizeLayer(layer, cache, image.Target(m)));
    EXPECT_EQ(image.Coverage(), 0);
    EXPECT_EQ(image.at(3, 3).red, 0);
    EXPECT_EQ(image.at(image.width, 3).alpha, 7) << "row padding is not written";
  }
}

// The target's matrix carries the layer's transform: scaled, the coverage
// grows with the area; turned, it stays, and lands where the matrix sends
// the glyph's centre.
TEST(LayerImageTest, ATransformedTargetCoversTheTransformedArea) {
  const Layer layer = CentredTextLayer("Hg", 30);
  TextCache cache;
  const PixelRect rect = EnclosingPixels(LayerBounds(layer, cache));
  Image plain(rect.width() + 2, rect.height() + 2);
  ASSERT_TRUE(RasterizeLayer(layer, cache, plain.Target(rect.left - 1, rect.top - 1)));
  const double centre_x = (rect.left + rect.right) / 2.0, centre_y = (rect.top + rect.bottom) / 2.0;
  struct Case {
    double scale, degrees, area_factor;
  };
  for (const Case& c : {Case{2.5, 0, 6.25}, Case{1, 30, 1}, Case{0.5, 90, 0.25}, Case{3, -45, 9}}) {
    SCOPED_TRACE(testing::Message() << c.scale << " x, " << c.degrees << " degrees");
    const double r = c.degrees * std::numbers::pi / 180;
    // Rows (a, b) and (−b, a) map a point to (x·a − y·b + tx, x·b + y·a + ty), a rotation with
    // uniform scale. The area grows by scale squared, for example 2.5² = 6.25.
    const double a = c.scale * std::cos(r), b = c.scale * std::sin(r);
    // About the glyphs' centre, which lands on the middle of a 400 x 400 buffer.
    PF_FloatMatrix m{{{a, b, 0}, {-b, a, 0}, {0, 0, 1}}};
    // The translation is chosen so that the glyphs' centre lands on (200, 200).
    m.mat[2][0] = 200 - (centre_x * a - centre_y * b);
    m.mat[2][1] = 200 - (centre_x * b + centre_y * a);
    Image turned(400, 400);
    ASSERT_TRUE(RasterizeLayer(layer, cache, turned.Target(m)));
    EXPECT_NEAR(turned.Coverage(), plain.Coverage() * c.area_factor, 0.02 * plain.Coverage() * c.area_factor);
    double sum_x = 0, sum_y = 0;
    for (int y = 0; y < turned.height; ++y) {
      for (int x = 0; x < turned.width; ++x) {
        sum_x += (x + 0.5) * turned.at(x, y).alpha / 255.0;
        sum_y += (y + 0.5) * turned.at(x, y).alpha / 255.0;
      }
    }
    // The coverage's centre of mass is the glyphs', moved by the matrix.
    double plain_x = 0, plain_y = 0;
    for (int y = 0; y < plain.height; ++y) {
      for (int x = 0; x < plain.width; ++x) {
        // The plain image's centre of mass, taken in layer coordinates by adding the target's
        // origin back.
        plain_x += (rect.left - 1 + x + 0.5) * plain.at(x, y).alpha / 255.0;
        plain_y += (rect.top - 1 + y + 0.5) * plain.at(x, y).alpha / 255.0;
      }
    }
    plain_x /= plain.Coverage();
    plain_y /= plain.Coverage();
    // The turned coverage's centre of mass must equal the plain one mapped by the matrix, to
    // within half a pixel.
    EXPECT_NEAR(sum_x / turned.Coverage(), plain_x * a - plain_y * b + m.mat[2][0], 0.5);
    EXPECT_NEAR(sum_y / turned.Coverage(), plain_x * b + plain_y * a + m.mat[2][1], 0.5);
  }
}

TEST(LayerImageTest, HostCacheLaysOutEachTextOnce) {
  Host host;
  TextCache& cache = HostTextCache(host);
  // The host hands out the same cache on every call.
  EXPECT_EQ(&cache, &HostTextCache(host));
  Layer layer = CentredTextLayer("Hello", 30);
  const auto first = cache.Text(layer);
  // The same layer returns the same laid-out text, and a change of text gives a new entry. The
  // cached outlines match a fresh layout of the same layer.
  EXPECT_EQ(cache.Text(layer).get(), first.get());
  layer.text = "Hullo";
  EXPECT_NE(cache.Text(layer).get(), first.get());
  EXPECT_EQ(first->outlines.size(), GlyphOutlines(LayoutText(CentredTextLayer("Hello", 30))).size());
}

TEST(LayerImageTest, AForgottenTextIsLaidOutAgain) {
  TextCache cache;
  const Layer layer = CentredTextLayer("Hello", 30);
  const auto first = cache.Text(layer);
  // Once forgotten, the next request builds a new layout with the same outlines, and later
  // requests get that new one from the cache.
  cache.ForgetTexts();
  const auto again = cache.Text(layer);
  EXPECT_NE(again.get(), first.get());
  EXPECT_EQ(again->outlines.size(), first->outlines.size());
  EXPECT_EQ(cache.Text(layer).get(), again.get());
}

} // namespace
} // namespace minihost
