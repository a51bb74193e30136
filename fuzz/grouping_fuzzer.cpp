// Fuzzes the grouping of outlines into units and their ordering, over any
// outline set: any vertex values (NaN, infinities, huge numbers), any counts,
// empty outlines, raw boxes that no vertex set gives (inverted, half NaN), and
// every option in and out of range.
//
// Checks, besides the sanitizers: the grouping equals the step-by-step
// reference grouping (tests/effect/text/reference_grouping.h) unit for unit;
// every outline with a box lands in exactly one unit; the ordering of the
// selected units is a permutation; a count that is not the sequence's length
// gives an ordering or the out-of-range error, nothing else.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "effect/text/reference_grouping.h"
#include "fuzz_values.h"
#include "text/outline_geometry.h"
#include "text/text_records.h"
#include "text/unit_grouping.h"
#include "text/unit_order.h"

namespace {

using namespace ravelline;
using ravelline_fuzz::AnyDouble;
using ravelline_fuzz::IntMostlyIn;

constexpr size_t kMaxOutlines = 48;
constexpr size_t kMaxVertices = 6;

[[noreturn]] void Fail(const char* what, size_t at) {
  std::fprintf(stderr, "grouping_fuzzer: %s (at %zu)\n", what, at);
  std::abort();
}

// Equal as stored: NaN equals NaN, -0 differs from 0 only if the bits do.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

bool SameBox(const Bounds& a, const Bounds& b) {
  return Same(a.min_x, b.min_x) && Same(a.min_y, b.min_y) && Same(a.max_x, b.max_x) && Same(a.max_y, b.max_y);
}

TextOutline MakeOutline(FuzzedDataProvider& in) {
  TextOutline outline;
  if (in.ConsumeIntegralInRange<int>(0, 4) == 0) { // a raw box, with or without vertices
    outline.bounds = {AnyDouble(in), AnyDouble(in), AnyDouble(in), AnyDouble(in)};
    return outline;
  }
  const size_t count = in.ConsumeIntegralInRange<size_t>(0, kMaxVertices);
  for (size_t j = 0; j < count; ++j) {
    const double x = AnyDouble(in);
    const double y = AnyDouble(in);
    PF_PathVertex vertex{x, y, x, y, x, y};
    if (in.ConsumeBool()) vertex = {x, y, AnyDouble(in), AnyDouble(in), AnyDouble(in), AnyDouble(in)};
    AppendVertex(outline, vertex);
  }
  outline.segment_count = static_cast<int32_t>(outline.vertices.size());
  return outline;
}

void CheckAgainstReference(const std::vector<TextUnit>& units, const std::vector<TextUnit>& reference) {
  if (units.size() != reference.size()) Fail("unit count differs from the reference grouping", units.size());
  for (size_t k = 0; k < units.size(); ++k) {
    const TextUnit& a = units[k];
    const TextUnit& b = reference[k];
    if (a.outline_count != b.outline_count || a.outlines.size() != b.outlines.size()) Fail("outline count differs", k);
    if (!SameBox(a.bounds, b.bounds)) Fail("unit box differs", k);
    if (a.line != b.line || a.index != b.index) Fail("line or index differs", k);
    if (!Same(a.state.tracking_offset, b.state.tracking_offset)) Fail("tracking offset differs", k);
    for (size_t c = 0; c < a.outlines.size(); ++c) {
      if (!SameBox(a.outlines[c].bounds, b.outlines[c].bounds)) Fail("outline order differs", k);
      if (a.outlines[c].vertices.size() != b.outlines[c].vertices.size()) Fail("outline differs", k);
    }
  }
}

void CheckUnits(const std::vector<TextOutline>& outlines, const std::vector<TextUnit>& units) {
  size_t with_box = 0;
  for (const TextOutline& outline : outlines) with_box += IsPlacedMark(outline.bounds) ? 0 : 1;
  size_t held = 0;
  for (size_t k = 0; k < units.size(); ++k) {
    if (units[k].outline_count != static_cast<int32_t>(units[k].outlines.size())) Fail("outline_count is off", k);
    if (units[k].index != static_cast<int32_t>(k)) Fail("index is not the position", k);
    if (units[k].outlines.empty()) Fail("a unit without outlines", k);
    held += units[k].outlines.size();
  }
  if (held != with_box) Fail("an outline is lost or held twice", held);
}

void CheckOrdering(FuzzedDataProvider& in, const std::vector<TextUnit>& units) {
  const int32_t mode = IntMostlyIn(in, 0, 7);
  const uint32_t seed =
      in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 10000) : in.ConsumeIntegral<uint32_t>();
  if (!units.empty()) {
    std::vector<TextUnit> ordered = units;
    if (OrderTextUnits(ordered, mode, static_cast<int32_t>(ordered.size()), seed) != PF_Err_NONE) {
      Fail("ordering returned an error", 0);
    }
    if (ordered.size() != units.size()) Fail("ordering changed the count", ordered.size());
    std::vector<char> seen(units.size(), 0);
    for (const TextUnit& unit : ordered) {
      if (unit.index < 0 || static_cast<size_t>(unit.index) >= seen.size() || seen[size_t(unit.index)]) {
        Fail("ordering is not a permutation", size_t(unit.index));
      }
      seen[size_t(unit.index)] = 1;
    }
  }
  // A count that is not the length: an ordering of what the count names, or
  // the out-of-range error of a bounds-tested access.
  std::vector<TextUnit> any = units;
  const int32_t count = IntMostlyIn(in, -2, static_cast<int32_t>(units.size()) + 2);
  try {
    OrderTextUnits(any, mode, count, seed);
  } catch (const std::out_of_range&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  GroupingOptions options;
  options.delay_mode = IntMostlyIn(in, 0, 3);
  options.threshold_x = AnyDouble(in);
  options.threshold_y = AnyDouble(in);
  options.tracking = AnyDouble(in);
  options.tracking_align = IntMostlyIn(in, 0, 4);

  std::vector<TextOutline> outlines(in.ConsumeIntegralInRange<size_t>(0, kMaxOutlines));
  for (TextOutline& outline : outlines) outline = MakeOutline(in);

  const std::vector<TextUnit> units = GroupTextOutlines(outlines, options);
  CheckUnits(outlines, units);
  CheckAgainstReference(units, ravelline_test::ReferenceGroupTextOutlines(outlines, options));
  CheckOrdering(in, units);
  return 0;
}
