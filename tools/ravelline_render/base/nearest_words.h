// What a user probably meant by a word the tool does not know: the known
// words nearest to it, for the hint after an error ("did you mean
// --frames?"). Words are compared without regard to ASCII case, by the
// number of single-character edits (insert, delete, replace, or swap two
// neighbours) that turn one into the other; a known word that holds the typed
// one (typed "Noto Sans", known "Noto Sans CJK SC") counts as near too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ravelline_render {

// The edits that turn `a` into `b`, ASCII case aside.
size_t EditDistance(std::string_view a, std::string_view b);

// The words of `known` near `typed`, nearest first (ties in the order of
// `known`), at most `most` of them. A word is near when at most a third of
// the typed word's length of edits (one at least) turns one into the other, or
// when it holds the typed word (three characters or more); one that differs
// in case alone is nearest. The typed word itself is not offered.
std::vector<std::string> NearestWords(std::string_view typed, const std::vector<std::string>& known, size_t most = 3);

// "did you mean A?", "did you mean A or B?", "did you mean A, B or C?" with
// each word as `show` writes it, or empty for no words.
template <typename Show>
std::string DidYouMean(const std::vector<std::string>& words, Show show) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    text += i == 0 ? "did you mean " : i + 1 == words.size() ? " or " : ", ";
    text += show(words[i]);
  }
  return text.empty() ? text : text + "?";
}

} // namespace ravelline_render
