/*
 * Runs SetTrackingOffsets over a table of rows, each giving the line of every unit, an alignment
 * and a tracking amount t, and compares the tracking_offset each unit ends with. Within a line of
 * n units, left alignment gives k·t to the k-th unit, right gives (k − (n − 1))·t, and centre
 * spreads the offsets evenly about zero: four units at t = 2 give −3, −1, 1, 3. The centre row of
 * two units on two lines still expects −2 and 2, and alignments 0 and 4 leave every offset at
 * zero.
 */
#include "text/tracking_offsets.h"

#include <gtest/gtest.h>

#include "text_test_support.h"

namespace ravelline_test {
namespace {

using ravelline::TRACKING_ALIGN_CENTER;
using ravelline::TRACKING_ALIGN_LEFT;
using ravelline::TRACKING_ALIGN_RIGHT;

// One table row; expected holds one offset per unit, in the same order as lines.
struct TrackingCase {
  const char* name;
  std::vector<int> lines; // one unit per entry
  int align;
  double tracking;
  std::vector<double> expected;
};

TEST(SetTrackingOffsets, Table) {
  const TrackingCase cases[] = {
      {"centre, two units on two lines", {0, 1}, TRACKING_ALIGN_CENTER, 4, {-2, 2}},
      {"centre, two units on one line", {0, 0}, TRACKING_ALIGN_CENTER, 4, {-2, 2}},
      {"centre, three units on three lines", {0, 1, 2}, TRACKING_ALIGN_CENTER, 4, {0, 0, 0}},
      {"centre, four units on one line", {0, 0, 0, 0}, TRACKING_ALIGN_CENTER, 2, {-3, -1, 1, 3}},
      {"centre, five units on one line", {0, 0, 0, 0, 0}, TRACKING_ALIGN_CENTER, 2, {-4, -2, 0, 2, 4}},
      {"centre, six units on one line", {0, 0, 0, 0, 0, 0}, TRACKING_ALIGN_CENTER, 2, {-5, -3, -1, 1, 3, 5}},
      {"centre, runs of two, three and one", {0, 0, 1, 1, 1, 2}, TRACKING_ALIGN_CENTER, 2, {-1, 1, -2, 0, 2, 0}},
      {"left, one line", {0, 0, 0}, TRACKING_ALIGN_LEFT, 3, {0, 3, 6}},
      {"left, two lines", {0, 0, 0, 1, 1}, TRACKING_ALIGN_LEFT, 3, {0, 3, 6, 0, 3}},
      {"right, one line of three", {0, 0, 0}, TRACKING_ALIGN_RIGHT, 2, {-4, -2, 0}},
      {"right, two lines", {0, 0, 1, 1, 1}, TRACKING_ALIGN_RIGHT, 1, {-1, 0, -2, -1, 0}},
      {"negative tracking, left", {0, 0, 0}, TRACKING_ALIGN_LEFT, -1.5, {0, -1.5, -3}},
      {"a single unit, left", {0}, TRACKING_ALIGN_LEFT, 5, {0}},
      {"a single unit, centre", {0}, TRACKING_ALIGN_CENTER, 5, {0}},
      {"a single unit, right", {0}, TRACKING_ALIGN_RIGHT, 5, {0}},
      {"another alignment sets nothing", {0, 0, 0}, 0, 5, {0, 0, 0}},
      {"alignment 4 sets nothing", {0, 0, 1}, 4, 5, {0, 0, 0}},
  };
  for (const TrackingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Apart from line, the units are default-built, so a row that sets nothing reads back the zero
    // the state starts with.
    std::vector<TextUnit> units(c.lines.size());
    for (size_t k = 0; k < units.size(); ++k) units[k].line = c.lines[k];
    ravelline::SetTrackingOffsets(units, c.tracking, c.align);
    std::vector<double> offsets;
    for (const TextUnit& unit : units) offsets.push_back(unit.state.tracking_offset);
    EXPECT_EQ(offsets, c.expected);
  }
}

} // namespace
} // namespace ravelline_test
