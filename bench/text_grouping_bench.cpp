// Grouping cost against the number of outlines: a paragraph of glyph boxes,
// some with counters listed before or after the glyph and some with a dot
// above, grouped by characters and by words; and the search over every outline
// for comparison.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "effect/text/reference_grouping.h"
#include "text/outline_placement.h"
#include "text/unit_grouping.h"

namespace {

using ravelline::Bounds;
using ravelline::TextOutline;

// A closed outline of eight vertices around `box` (tangents on the box), as
// the host delivers glyph contours.
TextOutline ContourOutline(const Bounds& box) {
  TextOutline outline;
  const double cx = (box.min_x + box.max_x) / 2;
  const double cy = (box.min_y + box.max_y) / 2;
  const double xs[] = {box.min_x, cx, box.max_x, box.max_x, box.max_x, cx, box.min_x, box.min_x};
  const double ys[] = {box.min_y, box.min_y, box.min_y, cy, box.max_y, box.max_y, box.max_y, cy};
  for (int v = 0; v < 8; ++v) outline.vertices.push_back({xs[v], ys[v], xs[v], ys[v], xs[v], ys[v]});
  outline.segment_count = 8;
  outline.bounds = box;
  return outline;
}

// About `count` outlines laid out as a paragraph of 60-glyph lines.
std::vector<TextOutline> Paragraph(int count) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> width(7, 12);
  std::uniform_int_distribution<int> shape(0, 9);
  std::uniform_int_distribution<int> word_length(2, 9);
  std::vector<TextOutline> outlines;
  double x = 0;
  double top = 0;
  int glyphs_in_line = 0;
  int left_in_word = word_length(random);
  while (int(outlines.size()) < count) {
    const double w = width(random);
    const Bounds outer{x, top, x + w, top + 20};
    const Bounds counter{x + 2, top + 7, x + w - 2, top + 14};
    switch (shape(random)) {
    case 0: // counter first, as some fonts list them
      outlines.push_back(ContourOutline(counter));
      outlines.push_back(ContourOutline(outer));
      break;
    case 1:
    case 2:
      outlines.push_back(ContourOutline(outer));
      outlines.push_back(ContourOutline(counter));
      break;
    case 3: // i: stem and dot
      outlines.push_back(ContourOutline({x, top + 7, x + 3, top + 20}));
      outlines.push_back(ContourOutline({x, top, x + 3, top + 4}));
      break;
    default:
      outlines.push_back(ContourOutline(outer));
      break;
    }
    x += w + 1;
    if (--left_in_word == 0) {
      x += 8;
      left_in_word = word_length(random);
    }
    if (++glyphs_in_line == 60) {
      glyphs_in_line = 0;
      x = 0;
      top += 28;
    }
  }
  outlines.resize(size_t(count));
  return outlines;
}

// Writes a buffer larger than the per-core caches. A render groups its
// outlines with cold caches: the host has just written them, and the pixel
// work of a frame runs between two groupings. Without this, the 1000-outline
// case would run from the first-level cache and the 10000-outline case from
// the second, which measures the cache sizes rather than the grouping.
void EvictCaches() {
  static std::vector<char> buffer(size_t{16} << 20);
  for (size_t i = 0; i < buffer.size(); i += 64) buffer[i] = char(buffer[i] + 1);
  benchmark::DoNotOptimize(buffer.data());
}

enum class Caches { kCold, kWarm };

// Times `group` on a fresh copy of the paragraph; the copy (the host's
// outlines arrive by move in a render), the cache eviction and the result's
// release are not timed.
template <typename Group>
void TimeGrouping(benchmark::State& state, Caches caches, Group group) {
  const std::vector<TextOutline> outlines = Paragraph(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TextOutline> copy = outlines;
    if (caches == Caches::kCold) EvictCaches();
    state.ResumeTiming();
    std::vector<ravelline::TextUnit> units = group(std::move(copy));
    benchmark::DoNotOptimize(units.data());
    state.PauseTiming();
    units = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::vector<ravelline::TextUnit> GroupByCharacters(std::vector<TextOutline> outlines) {
  return ravelline::GroupTextOutlines(std::move(outlines), {ravelline::DELAY_MODE_CHARACTERS, 4, 4, 1, 2});
}

std::vector<ravelline::TextUnit> GroupByWords(std::vector<TextOutline> outlines) {
  return ravelline::GroupTextOutlines(std::move(outlines), {ravelline::DELAY_MODE_WORDS, 4, 4, 1, 2});
}

void BM_GroupByCharacters(benchmark::State& state) { TimeGrouping(state, Caches::kCold, GroupByCharacters); }
void BM_GroupByWords(benchmark::State& state) { TimeGrouping(state, Caches::kCold, GroupByWords); }
void BM_GroupByCharactersWarmCaches(benchmark::State& state) { TimeGrouping(state, Caches::kWarm, GroupByCharacters); }
void BM_GroupByWordsWarmCaches(benchmark::State& state) { TimeGrouping(state, Caches::kWarm, GroupByWords); }
void BM_PlaceIndexed(benchmark::State& state) { TimeGrouping(state, Caches::kCold, ravelline::PlaceOutlines); }
void BM_PlaceBySearchingEveryOutline(benchmark::State& state) {
  TimeGrouping(state, Caches::kCold, ravelline_test::ReferencePlaceOutlines);
}

BENCHMARK(BM_GroupByCharacters)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(0.1);
BENCHMARK(BM_GroupByWords)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(0.1);
BENCHMARK(BM_GroupByCharactersWarmCaches)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupByWordsWarmCaches)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceIndexed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(0.1);
BENCHMARK(BM_PlaceBySearchingEveryOutline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
