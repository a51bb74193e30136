// The grid-indexed placement and the merge passes against the straightforward
// search over randomised outline sets.
#include "text/outline_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "reference_grouping.h"
#include "text/box_index.h"
#include "text/unit_grouping.h"
#include "text_test_support.h"

namespace ravelline_test {
namespace {

using ravelline::GroupingOptions;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Boxes on a small integer lattice so that equal edges, touching boxes and
// duplicates are common; some nested inside an earlier box, some all zero, some
// over the whole set, some outlines without vertices.
std::vector<TextOutline> RandomOutlines(std::mt19937& random, int count, int lattice) {
  // Coordinates come from the integer lattice [-lattice, lattice]; kind picks one of the ten
  // branches below.
  std::uniform_int_distribution<int> coordinate(-lattice, lattice);
  std::uniform_int_distribution<int> kind(0, 9);
  std::vector<TextOutline> outlines;
  std::vector<Bounds> boxes;
  for (int id = 0; id < count; ++id) {
    Bounds box;
    const int k = kind(random);
    // Kind 0 copies an earlier box and kinds 1 to 3 nest inside one; both need an earlier box, so
    // the first outline falls through to the later branches.
    if (k == 0 && !boxes.empty()) {
      box = boxes[std::uniform_int_distribution<size_t>(0, boxes.size() - 1)(random)]; // duplicate
    } else if (k <= 3 && !boxes.empty()) {
      const Bounds& outer = boxes[std::uniform_int_distribution<size_t>(0, boxes.size() - 1)(random)];
      std::uniform_real_distribution<double> t(0, 1);
      // floor(t * (w + 1)) with t below 1 is at most w, so the near corner stays inside the outer
      // box.
      const double x0 = outer.min_x + std::floor(t(random) * (outer.max_x - outer.min_x + 1));
      const double y0 = outer.min_y + std::floor(t(random) * (outer.max_y - outer.min_y + 1));
      // The far corner lies up to 3 past the near one, clamped to the outer box's maximum.
      box = {x0, y0, std::min(outer.max_x, x0 + std::floor(t(random) * 4)),
             std::min(outer.max_y, y0 + std::floor(t(random) * 4))}; // nested, often touching an edge
    } else if (k == 4) {
      box = {}; // all zero: takes part in nothing
    } else if (k == 7 && id % 3 == 0) {
      const double reach = lattice + std::uniform_int_distribution<int>(0, lattice)(random);
      box = {-reach, -reach, reach, reach}; // over most of the set: too many cells to list it in each
    } else if (k == 5) {
      const double x = coordinate(random);
      const double y = coordinate(random);
      box = {x, y, x, y}; // a point
    } else {
      const double x = coordinate(random);
      const double y = coordinate(random);
      box = {x, y, x + std::uniform_int_distribution<int>(0, lattice)(random),
             y + std::uniform_int_distribution<int>(0, lattice)(random)};
    }
    boxes.push_back(box);
    // Kind 6 gives the outline all-zero bounds while its drawn box still goes into boxes, so later
    // duplicates and nested boxes can come from it.
    outlines.push_back(k == 6 ? EmptyOutline(id) : TaggedOutline(id, box));
  }
  return outlines;
}

TEST(OutlinePlacement, MatchesTheSearchOverEveryOutlineOnRandomSets) {
  // A fixed seed makes each trial repeatable; the message names the failing trial and its size.
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 400; ++trial) {
    // Counts from 0 cover the empty set; small lattices crowd the boxes, so equal and nested boxes
    // are frequent.
    const int count = std::uniform_int_distribution<int>(0, 80)(random);
    const int lattice = std::uniform_int_distribution<int>(2, 40)(random);
    const std::vector<TextOutline> outlines = RandomOutlines(random, count, lattice);
    ASSERT_TRUE(IdenticalUnits(ravelline::PlaceOutlines(outlines), ReferencePlaceOutlines(outlines)))
        << "trial " << trial << ", " << count << " outlines";
  }
}

TEST(OutlinePlacement, WholeGroupingMatchesTheStepByStepGroupingOnRandomSets) {
  // Six option sets, cycled by trial, including negative and fractional values.
  const GroupingOptions options[] = {
      {1, 0, 0, 2, 1}, {2, 0, 0, 2, 2}, {2, 3, 1, 1, 3}, {1, 10, 10, 1, 2}, {2, 2.5, -2, 3, 1}, {2, -1, 4, 1, 3},
  };
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    const int count = std::uniform_int_distribution<int>(0, 60)(random);
    const std::vector<TextOutline> outlines = RandomOutlines(random, count, 30);
    const GroupingOptions& option = options[trial % std::size(options)];
    ASSERT_TRUE(
        IdenticalUnits(ravelline::GroupTextOutlines(outlines, option), ReferenceGroupTextOutlines(outlines, option)))
        << "trial " << trial;
  }
}

// A paragraph: lines of glyphs, some with a counter listed before or after the
// glyph, some with a dot above; thousands of outlines.
TEST(OutlinePlacement, MatchesTheSearchOverEveryOutlineOnALargeParagraph) {
  std::mt19937 random(3);
  std::vector<Bounds> boxes;
  for (int line = 0; line < 30; ++line) {
    double x = 0;
    const double top = line * 30.0;
    for (int glyph = 0; glyph < 60; ++glyph) {
      const double width = std::uniform_int_distribution<int>(6, 12)(random);
      // Shapes 0 and 1 list the counter before or after its glyph, shape 2 gives a stem and a
      // separate dot above it, and shapes 3 to 5, half the glyphs, give one outline.
      const int shape = std::uniform_int_distribution<int>(0, 5)(random);
      const Bounds outer{x, top, x + width, top + 20};
      // The counter lies 2 inside the outer box horizontally and 6 inside it vertically.
      const Bounds counter{x + 2, top + 6, x + width - 2, top + 14};
      if (shape == 0) {
        boxes.push_back(counter);
        boxes.push_back(outer);
      } else if (shape == 1) {
        boxes.push_back(outer);
        boxes.push_back(counter);
      } else if (shape == 2) {
        boxes.push_back({x, top + 6, x + 3, top + 20});
        boxes.push_back({x, top, x + 3, top + 3}); // the dot of an i
      } else {
        boxes.push_back(outer);
      }
      // Glyphs sit 1 apart, with a gap of 8 about one time in seven to form words.
      x += width + (std::uniform_int_distribution<int>(0, 6)(random) == 0 ? 8 : 1);
    }
  }
  const std::vector<TextOutline> outlines = TaggedOutlines(boxes);
  EXPECT_TRUE(IdenticalUnits(ravelline::PlaceOutlines(outlines), ReferencePlaceOutlines(outlines)));
  const GroupingOptions words{2, 4, 2, 1, 2};
  EXPECT_TRUE(
      IdenticalUnits(ravelline::GroupTextOutlines(outlines, words), ReferenceGroupTextOutlines(outlines, words)));
}

TEST(OutlinePlacement, MatchesTheSearchOverEveryOutlineWithExtremeCoordinates) {
  const double extremes[] = {kInf, -kInf, kNaN, 1e300, -1e300, 1e-300, -0.0, 1e308, -1e308, 5, -5, 0};
  std::mt19937 random(11);
  std::uniform_int_distribution<size_t> pick(0, std::size(extremes) - 1);
  std::uniform_int_distribution<int> regular(-20, 20);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<Bounds> boxes;
    const int count = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < count; ++i) {
      // The box starts regular with non-negative extents, and then each coordinate is replaced
      // with a one-in-six chance.
      Bounds box{double(regular(random)), double(regular(random)), 0, 0};
      box.max_x = box.min_x + std::abs(regular(random));
      box.max_y = box.min_y + std::abs(regular(random));
      // Replace some coordinates by extreme values (which may invert the box).
      for (double* value : {&box.min_x, &box.min_y, &box.max_x, &box.max_y}) {
        if (std::uniform_int_distribution<int>(0, 5)(random) == 0) *value = extremes[pick(random)];
      }
      boxes.push_back(box);
    }
    const std::vector<TextOutline> outlines = TaggedOutlines(boxes);
    ASSERT_TRUE(IdenticalUnits(ravelline::PlaceOutlines(outlines), ReferencePlaceOutlines(outlines)))
        << "trial " << trial;
  }
}

TEST(OutlinePlacement, HugeExtentsKeepTheGridSmall) {
  // Each set would give a huge or undefined cell count if the grid were sized from the extent
  // alone.
  const std::vector<std::vector<Bounds>> sets = {
      {{-1e308, -1e308, -1e308, -1e308}, {1e308, 1e308, 1e308, 1e308}}, // extent overflows
      {{0, 0, 1e-300, 1e-300}, {1e300, 1e300, 1e300, 1e300}},           // tiny boxes, huge extent
      {{1, 1, 1, 1}, {1, 1, 1, 1}},                                     // all one point
      {{-kInf, 0, kInf, 1}, {kNaN, 0, 1, 1}},                           // nothing regular
  };
  for (const auto& boxes : sets) {
    const ravelline::GridLayout layout = ravelline::LayGridOver(boxes);
    EXPECT_GE(layout.columns, 1u);
    EXPECT_GE(layout.rows, 1u);
    // The cell count must stay within 4 per box plus 64, and the cell size must be finite and
    // positive even when the extent is zero, infinite or NaN.
    EXPECT_LE(layout.columns * layout.rows, 4 * boxes.size() + 64) << Describe(boxes[0]);
    EXPECT_TRUE(std::isfinite(layout.cell) && layout.cell > 0) << Describe(boxes[0]);
  }
}

} // namespace
} // namespace ravelline_test
