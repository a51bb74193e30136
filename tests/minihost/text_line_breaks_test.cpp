// Where paragraph text may break, and how its lines fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minihost/text/line_breaks.h"

namespace minihost {
namespace {

// The character indices where a line may start, a mandatory break marked "!".
std::vector<std::string> BreaksOf(const std::string& text) {
  // FindLineBreaks gives one entry per decoded character, telling whether a line may, or must,
  // start before it.
  const std::vector<LineBreak> breaks = FindLineBreaks(DecodeUtf8(text));
  std::vector<std::string> at;
  for (size_t i = 0; i < breaks.size(); ++i) {
    if (breaks[i] != LineBreak::kNone)
      at.push_back(std::to_string(i) + (breaks[i] == LineBreak::kMandatory ? "!" : ""));
  }
  return at;
}

TEST(LineBreaksTest, OpportunitiesFollowUnicodeLineBreaking) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> breaks;
  } cases[] = {
      {"after a space", "hello world", {"6"}},
      {"after the last of several spaces", "a  b", {"3"}},
      {"nowhere in a word", "Ravelline", {}},
      {"between Chinese characters", "中文字", {"1", "2"}},
      {"never before closing punctuation", "你好，世界。", {"1", "3", "4"}},
      {"never after opening, never before closing brackets", "「中」文", {"3"}},
      {"between kana, never before small kana", "ちょっと", {"3"}},
      {"between katakana", "テキスト", {"1", "2", "3"}},
      {"between Hangul syllables and after spaces", "한국어 텍스트", {"1", "2", "4", "5", "6"}},
      {"between emoji", "🦄🦄", {"1"}},
      {"after a hyphen", "well-known", {"5"}},
      {"not after a hyphen before a digit", "x-1", {}},
      {"never around a no-break space", "a\u00a0b", {}},
      {"never before a mark", "e\u0301 f", {"3"}},
      {"not before a closing bracket after a space", "(a b )", {"3"}},
      {"not before sentence punctuation", "Hi! Ok.", {"4"}},
      {"after a zero width space", "ab\u200bcd", {"3"}},
      {"Latin beside Chinese", "ab中cd", {"2", "3"}},
      // Where a breaker of our own went wrong.
      {"a line must start after a line separator", "a\u2028b", {"2!"}},
      {"after a line tabulation, a next line, a paragraph separator", "a\u000bb\u0085c\u2029d", {"2!", "4!", "6!"}},
      {"a mark after a space starts a word", "a \u0301b", {"2"}},
      {"on both sides of an em dash", "well\u2014known", {"4", "5"}},
      {"between emoji outside the pictograph blocks", "\u231a\u231a", {"1"}},
      {"never between a number and its percent or currency", "50% $5 5\u20ac", {"4", "7"}},
      {"after Japanese punctuation before a Latin word", "る。dog", {"2"}},
      {"never inside a flag", "\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7", {"2"}},
      {"never inside a Hangul syllable spelt in jamo", "\u1100\u1161\u11a8\u1100\u1161", {"3"}},
  };
  // A failing case prints its description and text.
  for (const auto& c : cases) EXPECT_EQ(BreaksOf(c.text), c.breaks) << c.what << ": " << c.text;
}

// The lines of `text`, each character 10 pixels wide, wrapped at `width`.
std::vector<std::string> Wrapped(const std::string& text, double width) {
  const std::vector<Utf8Char> chars = DecodeUtf8(text);
  WrapInput input;
  input.breaks = FindLineBreaks(chars);
  // The character starts let a word that is too wide be cut only where no accented letter, flag or
  // jamo syllable is divided, as the cases below show.
  input.may_split = FindCharacterStarts(chars);
  for (const Utf8Char& c : chars) {
    // Every character is 10 pixels wide, so a width of 35 holds three characters.
    input.advances.push_back(10);
    // A hanging character, such as a space, may stand past the line end without counting toward
    // its width.
    input.hangs.push_back(HangsAtLineEnd(c.value));
  }
  std::vector<std::string> lines;
  for (const CharRange& range : WrapParagraph(input, width)) {
    // Ranges are character indices; they are turned into byte offsets, with text.size() as the end
    // of the last line.
    const size_t begin = chars[range.begin].offset;
    const size_t end = range.end < chars.size() ? chars[range.end].offset : text.size();
    lines.push_back(text.substr(begin, end - begin));
  }
  return lines;
}

TEST(LineBreaksTest, LinesTakeEveryWordThatFits) {
  const struct {
    const char* what;
    std::string text;
    double width;
    std::vector<std::string> lines;
  } cases[] = {
      {"one word a line", "aa bb cc", 35, {"aa ", "bb ", "cc"}},
      {"a space at the end hangs", "aa bb cc", 50, {"aa bb ", "cc"}},
      {"all on one line", "aa bb cc", 80, {"aa bb cc"}},
      {"a word wider than the line is split", "abcdefgh", 30, {"abc", "def", "gh"}},
      {"at least one character a line", "abc", 5, {"a", "b", "c"}},
      {"Chinese between characters", "中文字符", 25, {"中文", "字符"}},
      {"punctuation stays on its line", "你好，世界", 25, {"你", "好，", "世界"}},
      {"spaces alone hang", "ab  ", 10, {"a", "b  "}},
      {"nothing", "", 10, {}},
      {"a line separator ends a line that has room", "ab\u2028cd", 100, {"ab\u2028", "cd"}},
      {"a split keeps an accented letter whole", "abe\u0301cd", 30, {"ab", "e\u0301c", "d"}},
      {"flags wider than the line stay whole",
       "\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7",
       15,
       {"\U0001F1EF\U0001F1F5", "\U0001F1EB\U0001F1F7"}},
      {"a Hangul syllable in jamo wider than the line stays whole", "\u1100\u1161\u11a8", 15, {"\u1100\u1161\u11a8"}},
  };
  // A failing case prints its description and text.
  for (const auto& c : cases) EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << c.what << ": " << c.text;
}

} // namespace
} // namespace minihost
