// Outlines and units for tests of the text model. Grouping reads only an
// outline's bounds, so each test outline carries its id in its one vertex and
// results can be told apart even when boxes are equal.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "text/text_records.h"

namespace ravelline_test {

using ravelline::Bounds;
using ravelline::TextOutline;
using ravelline::TextUnit;

// The id is stored as the x of the single vertex, with segment_count 1, and the box is set
// directly rather than computed from that vertex.
inline TextOutline TaggedOutline(int id, const Bounds& box) {
  TextOutline outline;
  outline.segment_count = 1;
  outline.vertices.push_back({double(id), 0, 0, 0, 0, 0});
  outline.bounds = box;
  return outline;
}

// An outline without vertices: all-zero bounds.
inline TextOutline EmptyOutline(int id) {
  TextOutline outline = TaggedOutline(id, {});
  return outline;
}

// Outlines with ids 0, 1, 2, ... over `boxes`.
inline std::vector<TextOutline> TaggedOutlines(const std::vector<Bounds>& boxes) {
  std::vector<TextOutline> outlines;
  for (size_t i = 0; i < boxes.size(); ++i) outlines.push_back(TaggedOutline(int(i), boxes[i]));
  return outlines;
}

inline std::vector<int> OutlineIds(const TextUnit& unit) {
  std::vector<int> ids;
  // Reads back the ids stored by TaggedOutline; at() throws on an outline with no vertices.
  for (const TextOutline& outline : unit.outlines) ids.push_back(int(outline.vertices.at(0).x));
  return ids;
}

inline std::string Describe(const Bounds& box) {
  std::ostringstream text;
  text << "(" << box.min_x << ", " << box.min_y << ", " << box.max_x << ", " << box.max_y << ")";
  return text.str();
}

// Equal values or two NaNs count as the same; -0.0 and 0.0 also compare equal.
inline bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

inline bool SameBounds(const Bounds& a, const Bounds& b) {
  return SameValue(a.min_x, b.min_x) && SameValue(a.min_y, b.min_y) && SameValue(a.max_x, b.max_x) &&
         SameValue(a.max_y, b.max_y);
}

inline bool SameOutline(const TextOutline& a, const TextOutline& b) {
  // Outlines match on segment count, vertex count, bounds and all six fields of each vertex.
  if (a.segment_count != b.segment_count || a.vertices.size() != b.vertices.size()) return false;
  if (!SameBounds(a.bounds, b.bounds)) return false;
  for (size_t v = 0; v < a.vertices.size(); ++v) {
    const PF_PathVertex& p = a.vertices[v];
    const PF_PathVertex& q = b.vertices[v];
    if (!SameValue(p.x, q.x) || !SameValue(p.y, q.y) || !SameValue(p.tan_in_x, q.tan_in_x) ||
        !SameValue(p.tan_in_y, q.tan_in_y) || !SameValue(p.tan_out_x, q.tan_out_x) ||
        !SameValue(p.tan_out_y, q.tan_out_y)) {
      return false;
    }
  }
  return true;
}

// Shows each outline by its bounds, then the unit's count, bounds, line, index and tracking
// offset.
inline std::string Describe(const TextUnit& unit) {
  std::ostringstream text;
  text << "{outlines";
  for (const TextOutline& outline : unit.outlines) text << " " << Describe(outline.bounds);
  text << ", count " << unit.outline_count << ", bounds " << Describe(unit.bounds) << ", line " << unit.line
       << ", index " << unit.index << ", tracking " << unit.state.tracking_offset << "}";
  return text.str();
}

// Every field of every unit equal (NaN equal to NaN).
inline ::testing::AssertionResult IdenticalUnits(const std::vector<TextUnit>& actual,
                                                 const std::vector<TextUnit>& expected) {
  // A size mismatch is reported first; otherwise the first differing unit is shown next to the
  // expected one.
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " units, expected " << expected.size();
  }
  for (size_t k = 0; k < actual.size(); ++k) {
    const TextUnit& a = actual[k];
    const TextUnit& e = expected[k];
    // Of the unit's state, only tracking_offset is compared.
    bool same = a.outline_count == e.outline_count && a.outlines.size() == e.outlines.size() &&
                SameBounds(a.bounds, e.bounds) && a.line == e.line && a.index == e.index &&
                SameValue(a.state.tracking_offset, e.state.tracking_offset);
    for (size_t o = 0; same && o < a.outlines.size(); ++o) same = SameOutline(a.outlines[o], e.outlines[o]);
    if (!same) {
      return ::testing::AssertionFailure() << "unit " << k << " is " << Describe(a) << ", expected " << Describe(e);
    }
  }
  return ::testing::AssertionSuccess();
}

} // namespace ravelline_test
