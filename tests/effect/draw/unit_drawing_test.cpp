/*
 * Exercises DrawUnit and BuildUnitPath on text units built from outlines of path vertices.
 * DrawUnit picks one unit by position and moves its bounds corner onto the margin. The fill pass
 * writes opaque white directly into the world. The stroke pass draws in a temporary world with the
 * stroke colour and opacity params, then composites that over the world. The fixture owns the
 * parameter defs DrawUnit reads, and tests count host calls, suites and worlds outstanding so that
 * every path, thrown or not, is shown to give back what it took.
 */
#include "draw/unit_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "effect/render/host_world.h"
#include "effect/render/padded_world.h"
#include "params/param_ids.h"
#include "support/host_fixture.h"

namespace ravelline {
namespace {

using ravelline_test::Channels;
using ravelline_test::ChannelsOf;
using ravelline_test::HostWorld;

// A straight-edged outline: every tangent point equals its vertex.
TextOutline Polygon(std::vector<std::array<double, 2>> points) {
  TextOutline outline;
  // One segment per vertex, so the last segment runs from the last point back to the first and the
  // outline is closed.
  outline.segment_count = int32_t(points.size());
  for (const auto& [x, y] : points) outline.vertices.push_back(PF_PathVertex{x, y, x, y, x, y});
  return outline;
}

// A square with its corner at (x, y), wound clockwise on screen.
TextOutline Square(double x, double y, double size) {
  // Points go right, down, left, back up in screen coordinates where y grows downward.
  return Polygon({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

TextUnit UnitOf(std::vector<TextOutline> outlines, Bounds bounds) {
  TextUnit unit;
  // outline_count is kept equal to the vector size; DrawUnit may read either.
  unit.outline_count = int32_t(outlines.size());
  unit.outlines = std::move(outlines);
  unit.bounds = bounds;
  return unit;
}

class DrawUnitTest : public ravelline_test::EffectHostTest {
 protected:
  DrawUnitTest() {
    // DrawUnit takes an array of pointers, so each one points at the matching def here. Only the
    // two stroke params are typed and filled; the defaults are opaque white at opacity 100.
    for (int i = 0; i < PARAM_COUNT; ++i) pointers_[i] = &defs_[i];
    defs_[STROKE_COLOR].param_type = PF_Param_COLOR;
    defs_[STROKE_OPACITY].param_type = PF_Param_FLOAT_SLIDER;
    SetStroke(PF_Pixel{255, 255, 255, 255}, 100);
  }
  void SetUp() override {
    EffectHostTest::SetUp();
    host.call_log().Enable(true);
  }

  void SetStroke(PF_Pixel color, double opacity) {
    defs_[STROKE_COLOR].u.cd.value = color;
    defs_[STROKE_OPACITY].u.fs_d.value = opacity;
  }

  PF_Err Draw(const std::vector<TextUnit>& units, A_long position, PF_EffectWorld& world, bool stroke_pass,
              A_long fill_rule = 1, double stroke_width = 0, A_long margin = 0) {
    // Only the record is copied; the pixel pointer is shared, so drawing lands in the caller's
    // world while changes DrawUnit makes to the record's own fields stay in the copy.
    PF_EffectWorld destination = world;
    return DrawUnit(&host.in_data(), &host.out_data(), pointers_.data(), units, position, stroke_width, margin,
                    &destination, stroke_pass, fill_rule);
  }

  std::array<PF_ParamDef, PARAM_COUNT> defs_{};
  std::array<PF_ParamDef*, PARAM_COUNT> pointers_{};
};

TEST_F(DrawUnitTest, FillPutsTheBoxCornerAtTheMargin) {
  const std::vector<TextUnit> units{UnitOf({Square(100, 50, 6)}, Bounds{100, 50, 106, 56})};
  HostWorld world(host, 12, 12);
  world.Fill(PF_Pixel{9, 9, 9, 9});
  // Margin 3 moves the bounds corner (100,50) to (3,3), so the 6-pixel square covers 3 to 8 on
  // both axes.
  ASSERT_EQ(Draw(units, 0, world.world, false, 1, 0, 3), PF_Err_NONE);
  for (A_long y = 0; y < 12; ++y) {
    for (A_long x = 0; x < 12; ++x) {
      const bool inside = x >= 3 && x < 9 && y >= 3 && y < 9;
      // Outside, only alpha is written.
      const Channels expected = inside ? Channels{255, 255, 255, 255} : Channels{0, 9, 9, 9};
      EXPECT_EQ(ChannelsOf(world.Pixel(x, y)), expected) << x << ", " << y;
    }
  }
  // Filling writes into the world directly, so no temporary world is allocated.
  EXPECT_EQ(host.call_log().Count("PF_NewWorld"), 0) << "the fill pass needs no temporary world";
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

TEST_F(DrawUnitTest, FillRuleDecidesWhetherTheInnerRingIsAHole) {
  struct Case {
    A_long fill_rule;
    int centre_alpha;
  };
  // Two nested squares wound the same way.
  const std::vector<TextUnit> units{UnitOf({Square(0, 0, 20), Square(5, 5, 10)}, Bounds{0, 0, 20, 20})};
  // Rule 2 leaves the inner square as a hole, matching even-odd filling. Rules 1, 0 and 3 fill the
  // centre, matching non-zero winding for two rings wound the same way. The outer ring at (2,2) is
  // filled under every rule.
  for (const Case c : {Case{1, 255}, Case{2, 0}, Case{0, 255}, Case{3, 255}}) {
    HostWorld world(host, 20, 20);
    ASSERT_EQ(Draw(units, 0, world.world, false, c.fill_rule), PF_Err_NONE);
    EXPECT_EQ(world.Pixel(10, 10).alpha, c.centre_alpha) << "fill rule " << c.fill_rule;
    EXPECT_EQ(world.Pixel(2, 2).alpha, 255) << "fill rule " << c.fill_rule;
  }
}

TEST_F(DrawUnitTest, FillPassIgnoresTheStrokeColourAndOpacity) {
  const std::vector<TextUnit> units{UnitOf({Square(0, 0, 4)}, Bounds{0, 0, 4, 4})};
  // Red at opacity 10 still gives opaque white pixels, so the fill pass reads neither param.
  SetStroke(PF_Pixel{255, 255, 0, 0}, 10);
  HostWorld world(host, 4, 4);
  ASSERT_EQ(Draw(units, 0, world.world, false), PF_Err_NONE);
  for (A_long y = 0; y < 4; ++y) {
    for (A_long x = 0; x < 4; ++x) EXPECT_EQ(ChannelsOf(world.Pixel(x, y)), (Channels{255, 255, 255, 255}));
  }
}

TEST_F(DrawUnitTest, UnitWithoutOutlinesClearsAlphaOnly) {
  // With no outlines, every pixel gets alpha 0 and keeps its colour, the same as the untouched
  // area around a filled shape.
  const std::vector<TextUnit> units{UnitOf({}, Bounds{0, 0, 4, 4})};
  HostWorld world(host, 5, 3);
  world.Fill(PF_Pixel{200, 10, 20, 30});
  ASSERT_EQ(Draw(units, 0, world.world, false), PF_Err_NONE);
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 5; ++x) EXPECT_EQ(ChannelsOf(world.Pixel(x, y)), (Channels{0, 10, 20, 30}));
  }
}

TEST_F(DrawUnitTest, StrokeIsCompositedInFrontOfTheWorld) {
  // A square from 4 to 12 stroked 2 wide covers 3..5 and 11..13 on each side.
  const std::vector<TextUnit> units{UnitOf({Square(4, 4, 8)}, Bounds{4, 4, 12, 12})};
  SetStroke(PF_Pixel{255, 255, 0, 0}, 100);
  HostWorld world(host, 16, 16);
  world.Fill(PF_Pixel{255, 0, 0, 255});
  // Margin 4 leaves the square at 4 to 12. A 2-wide stroke centred on the edge covers 3 to 5 and
  // 11 to 13, so (7,3) is on the top edge and (3,3) is reached only by the mitred corner.
  ASSERT_EQ(Draw(units, 0, world.world, true, 1, 2.0, 4), PF_Err_NONE);
  EXPECT_EQ(ChannelsOf(world.Pixel(7, 3)), (Channels{255, 255, 0, 0})) << "on the stroke";
  EXPECT_EQ(ChannelsOf(world.Pixel(3, 3)), (Channels{255, 255, 0, 0})) << "mitred corner";
  EXPECT_EQ(ChannelsOf(world.Pixel(8, 8)), (Channels{255, 0, 0, 255})) << "inside, untouched";
  EXPECT_EQ(ChannelsOf(world.Pixel(0, 0)), (Channels{255, 0, 0, 255})) << "outside, untouched";
  // The stroke pass allocates one temporary world and disposes it before returning.
  EXPECT_EQ(host.call_log().Count("PF_NewWorld"), 1);
  EXPECT_EQ(host.call_log().Count("PF_DisposeWorld"), 1);
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

TEST_F(DrawUnitTest, StrokeOpacityScalesTheStrokeAlpha) {
  // A 6.5-pixel square with a 1.5-wide stroke puts its edges between pixels, so many alphas are
  // fractional and the halving is tested off full coverage.
  const std::vector<TextUnit> units{UnitOf({Square(3, 3, 6.5)}, Bounds{3, 3, 9.5, 9.5})};
  auto stroke_alphas = [&](double opacity) {
    SetStroke(PF_Pixel{255, 0, 0, 255}, opacity);
    HostWorld world(host, 14, 14);
    EXPECT_EQ(Draw(units, 0, world.world, true, 1, 1.5, 2), PF_Err_NONE);
    std::vector<int> alphas;
    for (A_long y = 0; y < 14; ++y) {
      for (A_long x = 0; x < 14; ++x) alphas.push_back(world.Pixel(x, y).alpha);
    }
    return alphas;
  };
  const std::vector<int> full = stroke_alphas(100);
  const std::vector<int> half = stroke_alphas(50);
  ASSERT_EQ(*std::max_element(full.begin(), full.end()), 255);
  // At opacity 50 each pixel's alpha is half of the opacity-100 alpha, within 1 for rounding, e.g.
  // 255 gives 127 or 128.
  for (size_t i = 0; i < full.size(); ++i) EXPECT_LE(std::abs(half[i] - full[i] / 2), 1) << "pixel " << i;
}

// The stroke is composited over what the world holds as straight colour over
// straight colour: where the stroke alone has alpha a, the world takes the
// stroke colour at a and its own pixel at 1 - a. Edges, half opacity and a
// half-transparent fill all mix that way; a stroke taken for premultiplied
// colour would add its whole colour and come out too bright.
TEST_F(DrawUnitTest, StrokeMixesWithTheFillAsStraightColourOverStraightColour) {
  struct Case {
    const char* what;
    PF_Pixel stroke; // alpha, red, green, blue
    double opacity;
    PF_Pixel fill;
  };
  const Case kCases[] = {
      {"opaque stroke, anti-aliased edges", {255, 255, 0, 0}, 100, {255, 0, 0, 255}},
      {"half-transparent stroke over an opaque fill", {255, 255, 0, 0}, 50, {255, 0, 0, 255}},
      {"faint stroke over a half-transparent fill", {255, 200, 160, 40}, 30, {128, 0, 200, 0}},
  };
  // Off the pixel grid, so every side of the stroke has partly covered pixels.
  const std::vector<TextUnit> units{UnitOf({Square(4.3, 4.6, 7.4)}, Bounds{4.3, 4.6, 11.7, 12.0})};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SetStroke(c.stroke, c.opacity);
    // Drawing once over an empty world gives the stroke's own alpha a at each pixel; the second
    // draw over the fill is checked against that a.
    HostWorld alone(host, 16, 16); // the stroke over nothing: its alpha at every pixel
    ASSERT_EQ(Draw(units, 0, alone.world, true, 1, 1.5, 4), PF_Err_NONE);
    HostWorld over(host, 16, 16);
    over.Fill(c.fill);
    ASSERT_EQ(Draw(units, 0, over.world, true, 1, 1.5, 4), PF_Err_NONE);

    int partly_covered = 0;
    for (A_long y = 0; y < 16; ++y) {
      for (A_long x = 0; x < 16; ++x) {
        const double a = alone.Pixel(x, y).alpha / 255.0, f = c.fill.alpha / 255.0;
        // This is the usual over operator for straight colour. In the second case, a is about 0.5
        // over opaque blue, so out_alpha is 1 and red and blue each come out near 128.
        const double out_alpha = a + f * (1 - a);
        auto mixed = [&](int stroke, int fill) { return (stroke * a + fill * f * (1 - a)) / out_alpha; };
        const Channels expected{int(std::lround(out_alpha * 255)), int(std::lround(mixed(c.stroke.red, c.fill.red))),
                                int(std::lround(mixed(c.stroke.green, c.fill.green))),
                                int(std::lround(mixed(c.stroke.blue, c.fill.blue)))};
        const Channels got = ChannelsOf(over.Pixel(x, y));
        for (size_t i = 0; i < 4; ++i) {
          EXPECT_LE(std::abs(got[i] - expected[i]), 2) << "channel " << i << " at " << x << ", " << y;
        }
        // A pixel counts as partly covered when its stroke alpha is above 0 but below the full
        // opacity, less 0.01 for rounding. More than 8 such pixels means the edges really are
        // anti-aliased, so the mixing is tested at partial alpha.
        partly_covered += a > 0 && a < c.opacity / 100.0 - 0.01;
      }
    }
    EXPECT_GT(partly_covered, 8) << "the stroke has anti-aliased edges";
  }
}

TEST_F(DrawUnitTest, PositionOutsideTheUnitsThrowsOutOfRange) {
  const std::vector<TextUnit> units{UnitOf({Square(0, 0, 4)}, Bounds{0, 0, 4, 4})};
  HostWorld world(host, 4, 4);
  // With one unit, positions 1 and -1 both fall outside it. Both passes throw std::out_of_range
  // and still release every suite.
  for (const A_long position : {1, -1}) {
    EXPECT_THROW(Draw(units, position, world.world, false), std::out_of_range) << position;
    EXPECT_THROW(Draw(units, position, world.world, true, 1, 1.0), std::out_of_range) << position;
  }
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

TEST_F(DrawUnitTest, VertexIndexOutsideTheOutlineThrowsOutOfRange) {
  TextOutline broken = Square(0, 0, 4);
  // A fifth segment from the fourth vertex needs a vertex past the end of the list, and that read
  // throws std::out_of_range.
  broken.segment_count = 5; // one more segment than vertices
  const std::vector<TextUnit> units{UnitOf({broken}, Bounds{0, 0, 4, 4})};
  HostWorld world(host, 4, 4);
  EXPECT_THROW(Draw(units, 0, world.world, false), std::out_of_range);
}

TEST_F(DrawUnitTest, ColourQueryFailureIsTheResultAndNothingIsWritten) {
  const std::vector<TextUnit> units{UnitOf({Square(0, 0, 4)}, Bounds{0, 0, 4, 4})};
  for (const bool stroke_pass : {false, true}) {
    // The colour query fails with 7 in both passes. DrawUnit returns that code before any
    // temporary world or iteration, leaving the world as filled. Clearing the fault after each
    // pass keeps it from reaching the next one.
    host.faults().FailCall("PF_GetFloatingPointColorFromColorDef", 7);
    HostWorld world(host, 4, 4);
    world.Fill(PF_Pixel{1, 2, 3, 4});
    EXPECT_EQ(Draw(units, 0, world.world, stroke_pass, 1, 1.0), 7) << "stroke pass " << stroke_pass;
    EXPECT_EQ(ChannelsOf(world.Pixel(1, 1)), (Channels{1, 2, 3, 4})) << "stroke pass " << stroke_pass;
    host.faults().Clear();
  }
  EXPECT_EQ(host.call_log().Count("PF_NewWorld"), 0);
  EXPECT_EQ(host.call_log().Count("AEGP_IterateGeneric"), 0);
}

TEST_F(DrawUnitTest, InvalidCanvasIsOutOfMemory) {
  const std::vector<TextUnit> units{UnitOf({Square(0, 0, 4)}, Bounds{0, 0, 4, 4})};
  // Width 0 with height 5 gives an invalid canvas. DrawUnit reports that as PF_Err_OUT_OF_MEMORY
  // and writes both dimensions into the message.
  PF_EffectWorld empty{};
  empty.height = 5;
  EXPECT_EQ(Draw(units, 0, empty, false), PF_Err_OUT_OF_MEMORY);
  EXPECT_STREQ(host.out_data().return_msg, "Ravelline err: Cairo Class passed invalid args: 0, 5");
}

TEST_F(DrawUnitTest, MissingSuiteThrowsAndReleasesEverySuite) {
  struct Case {
    const char* suite;
    A_long version;
    bool stroke_pass;
    int code;
  };
  const std::vector<TextUnit> units{UnitOf({Square(0, 0, 4)}, Bounds{0, 0, 4, 4})};
  // The colour and iterate suites are needed by the fill pass. The world and world-transform
  // suites are reached only by the stroke pass. A missing world suite throws A_Err_MISSING_SUITE;
  // each of the others throws PF_Err_BAD_CALLBACK_PARAM. In every case no suite or world stays
  // outstanding.
  for (const Case& c :
       {Case{kPFColorParamSuite, 1, false, PF_Err_BAD_CALLBACK_PARAM},
        Case{kAEGPIterateSuite, 1, false, PF_Err_BAD_CALLBACK_PARAM}, Case{kPFWorldSuite, 2, true, A_Err_MISSING_SUITE},
        Case{kPFWorldTransformSuite, 1, true, PF_Err_BAD_CALLBACK_PARAM}}) {
    host.faults().MakeSuiteUnavailable(c.suite, c.version);
    HostWorld world(host, 4, 4);
    try {
      Draw(units, 0, world.world, c.stroke_pass, 1, 1.0);
      ADD_FAILURE() << c.suite << " missing, nothing thrown";
    } catch (int code) {
      EXPECT_EQ(code, c.code) << c.suite;
    }
    EXPECT_EQ(host.SuitesOutstanding(), 0) << c.suite;
    EXPECT_EQ(host.accounting().Outstanding("pf_world"), 0) << c.suite;
    host.faults().Clear();
  }
}

TEST(BuildUnitPathTest, EveryOutlineIsOneClosedRunOfCubicSegments) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* context = cairo_create(surface);
  TextOutline outline;
  outline.segment_count = 2;
  outline.vertices = {PF_PathVertex{1, 2, 3, 4, 5, 6}, PF_PathVertex{7, 8, 9, 10, 11, 12}};
  TextOutline empty; // adds only a close
  const TextUnit unit = UnitOf({outline, empty}, Bounds{});

  cairo_move_to(context, 50, 50); // replaced: the path starts anew
  BuildUnitPath(context, unit);
  cairo_path_t* path = cairo_copy_path(context);

  std::vector<std::string> steps;
  // Each header's length counts the header plus its points, so stepping by it visits one path
  // element at a time.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    std::string step;
    switch (d->header.type) {
    case CAIRO_PATH_MOVE_TO:
      step = "M";
      break;
    case CAIRO_PATH_LINE_TO:
      step = "L";
      break;
    case CAIRO_PATH_CURVE_TO:
      step = "C";
      break;
    case CAIRO_PATH_CLOSE_PATH:
      step = "Z";
      break;
    }
    // Point entries follow their header, from index 1 up to length minus 1.
    for (int k = 1; k < d->header.length; ++k) {
      step.append(" ").append(std::to_string(int(d[k].point.x))).append(",").append(std::to_string(int(d[k].point.y)));
    }
    steps.push_back(step);
  }
  // From each vertex: its out tangent, the next vertex's in tangent, the next
  // vertex; then the close. The empty outline adds a second close at the
  // current point (cairo follows every close with a move to the start).
  EXPECT_EQ(steps,
            (std::vector<std::string>{"M 1,2", "C 5,6 9,10 7,8", "C 11,12 3,4 1,2", "Z", "M 1,2", "Z", "M 1,2"}));

  // A copied path, the context and the surface are freed separately; the test owns all three.
  cairo_path_destroy(path);
  cairo_destroy(context);
  cairo_surface_destroy(surface);
}

} // namespace
} // namespace ravelline
