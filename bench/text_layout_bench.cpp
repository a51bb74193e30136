// The stand-in host's text layout of one layer, fonts opened once: a short
// title, a paragraph wrapped in a box, the same in Arabic and English mixed,
// and a Japanese paragraph. The cost is the host's, paid once per layer and
// text (the text cache keeps the layout).
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "minihost/text/text_layout.h"

namespace {

struct Case {
  const char* name;
  std::string text;
  bool boxed;
};

const Case kCases[] = {
    {"title", "Ravelline staggers text", false},
    {"latin_paragraph",
     "The quick brown fox jumps over the lazy dog while the five boxing wizards jump quickly, and a wizard's job is "
     "to vex chumps quickly in fog; pack my box with five dozen liquor jugs.",
     true},
    {"arabic_english_paragraph",
     "Breaking news: مراسلة القناة 24 في القاهرة تنقل آخر الأخبار from Cairo, with the latest on the talks "
     "والمفاوضات الجارية today.",
     true},
    {"japanese_paragraph",
     "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いて"
     "いた"
     "事だけは記憶している。",
     true},
};

void BM_LayoutText(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  minihost::Layer layer;
  layer.text = c.text;
  layer.font_size = 48;
  layer.justification = minihost::Justification::kLeft;
  if (c.boxed) layer.box = std::array<double, 2>{800, 2000};
  minihost::FontCache fonts;
  minihost::LayoutText(layer, fonts); // opens the fonts
  for (auto _ : state) benchmark::DoNotOptimize(minihost::LayoutText(layer, fonts));
  state.SetLabel(c.name);
}

} // namespace

BENCHMARK(BM_LayoutText)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
