/*
 * Suggests known words by comparing case-folded copies with an edit distance that counts swaps of
 * neighbours as one edit. A word is kept when it is within a third of the typed length, or when it
 * contains the typed word. The kept words are sorted stably by distance.
 */
#include "tools/ravelline_render/base/nearest_words.h"

#include <algorithm>
#include <cctype>

namespace ravelline_render {
namespace {

std::string Folded(std::string_view word) {
  std::string folded(word);
  for (char& c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// The edit distance between two folded words, keeping three rows of the
// table: the one before the last allows a swap of neighbours.
size_t FoldedDistance(const std::string& a, const std::string& b) {
  // Only three rows live at once: `before` is row i-2, `last` is row i-1, and `row` is the one
  // being filled. The swaps rotate them. For "ab" and "ba" the swap check gives 1 instead of 2.
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t replace = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

} // namespace

size_t EditDistance(std::string_view a, std::string_view b) { return FoldedDistance(Folded(a), Folded(b)); }

std::vector<std::string> NearestWords(std::string_view typed, const std::vector<std::string>& known, size_t most) {
  const std::string folded = Folded(typed);
  if (folded.empty()) return {};
  // A typed word of 7 letters allows 2 edits; one of 1 to 5 letters allows 1.
  const size_t allowed = std::max<size_t>(1, folded.size() / 3);
  struct Near {
    size_t distance;
    size_t order;
  };
  std::vector<Near> near;
  for (size_t k = 0; k < known.size(); ++k) {
    const std::string word = Folded(known[k]);
    const size_t distance = FoldedDistance(folded, word);
    const bool holds = folded.size() >= 3 && word.find(folded) != std::string::npos;
    // An exact match is left out, but a word differing only in case has distance 0 and so sorts
    // first.
    if (known[k] == typed || (distance > allowed && !holds)) continue;
    near.push_back(Near{distance, k});
  }
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
  std::vector<std::string> words;
  for (size_t i = 0; i < near.size() && words.size() < most; ++i) {
    const std::string& word = known[near[i].order];
    // A word listed twice in `known` is offered once.
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
  }
  return words;
}

} // namespace ravelline_render
