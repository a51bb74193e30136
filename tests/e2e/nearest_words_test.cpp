// The "did you mean" hints: which known words are near a typed one.
#include "tools/ravelline_render/base/nearest_words.h"

#include <gtest/gtest.h>

namespace {

using ravelline_render::DidYouMean;
using ravelline_render::EditDistance;
using ravelline_render::NearestWords;

TEST(NearestWordsTest, EditDistanceCountsInsertsDeletesReplacesAndSwaps) {
  struct Case {
    const char* a;
    const char* b;
    size_t distance;
  };
  // Case is ignored ("Random"/"random" is 0); an adjacent swap is one edit ("ab"/"ba"); "ca"/"abc"
  // is 3, not 2, so a swapped pair is not edited again.
  const Case cases[] = {
      {"frames", "frames", 0}, {"--frame", "--frames", 1}, {"titel", "title", 1},
      {"randon", "random", 1}, {"Random", "random", 0},    {"", "abc", 3},
      {"abc", "", 3},          {"kitten", "sitting", 3},   {"ab", "ba", 1},
      {"abcd", "badc", 2},     {"DejaVu", "dejavu", 0},    {"ca", "abc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance);
    // The distance is symmetric, so each case is checked both ways.
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance);
  }
}

TEST(NearestWordsTest, OffersTheNearestKnownWordsFirst) {
  const std::vector<std::string> options{"--frames", "--frames-out", "--output", "--output-dir", "-o", "--video"};
  const std::vector<std::string> layers{"name", "title", "bar"};
  const std::vector<std::string> fonts{"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Noto Sans CJK SC",
                                       "Symbola"};
  struct Case {
    const char* typed;
    const std::vector<std::string>& known;
    // The most hints returned; "--frame" with 1 gets only the nearest.
    size_t most;
    std::vector<std::string> expected;
  };
  // Words too far from every known one get no hint at all, as "--wobble", "x" and "Comic Sans"
  // show.
  const Case cases[] = {
      {"--frame", options, 1, {"--frames"}},
      {"--vdieo", options, 3, {"--video"}},
      {"--wobble", options, 3, {}},
      {"titel", layers, 3, {"title"}},
      {"tilte", layers, 3, {"title"}},
      {"nmae", layers, 3, {"name"}},
      {"x", layers, 3, {}},
      {"DejaVu Sanz", fonts, 3, {"DejaVu Sans"}},
      {"dejavu", fonts, 2, {"DejaVu Sans", "DejaVu Serif"}},
      {"Noto Sans", fonts, 3, {"Noto Sans CJK SC"}},
      {"Comic Sans", fonts, 3, {}},
      // A word in another case is the nearest; the word itself is no hint.
      {"Title", layers, 3, {"title"}},
      {"title", layers, 3, {}},
      {"", layers, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(NearestWords(c.typed, c.known, c.most), c.expected);
  }
}

TEST(NearestWordsTest, DidYouMeanListsTheWordsAsShown) {
  // The callback decides how each word is shown; DidYouMean only joins them.
  const auto quoted = [](const std::string& w) { return "\"" + w + "\""; };
  EXPECT_EQ(DidYouMean({}, quoted), "");
  EXPECT_EQ(DidYouMean({"a"}, quoted), "did you mean \"a\"?");
  EXPECT_EQ(DidYouMean({"a", "b"}, quoted), "did you mean \"a\" or \"b\"?");
  // Commas join all but the last pair, "or" the last two; no words gives an empty string.
  EXPECT_EQ(DidYouMean({"a", "b", "c"}, quoted), "did you mean \"a\", \"b\" or \"c\"?");
}

} // namespace
