// Where a paragraph may break into lines, after Unicode line breaking (UAX
// #14): after spaces and hyphens, between ideographs, kana, Hangul syllables
// and emoji (so Chinese and Japanese wrap between characters), never before
// closing punctuation, marks or spaces, never after opening punctuation or
// around non-breaking characters. Letters and digits run together into words.
// Languages that write words without spaces and break by dictionary (Thai)
// break at their spaces only. Classes come from the Unicode character
// database the shaper carries.
//
// WrapParagraph then fills lines greedily, as a host's paragraph text does: a
// line takes every word that fits; a word wider than the line alone is split
// between characters.
#pragma once

#include <cstddef>
#include <vector>

#include "minihost/text/utf8_chars.h"

namespace minihost {

// One flag per character: true where a line may start at that character
// (never at the first).
std::vector<bool> LineBreakOpportunities(const std::vector<Utf8Char>& chars);

// True for a character that hangs past the end of a line without counting
// toward its width: a space.
bool HangsAtLineEnd(char32_t c);

struct WrapInput {
  std::vector<double> advances; // of each character, in pixels
  std::vector<bool> may_break;  // before each character (LineBreakOpportunities)
  std::vector<bool> may_split;  // before each character, when a word must be split
  std::vector<bool> hangs;      // HangsAtLineEnd of each character
};

struct CharRange {
  size_t begin = 0, end = 0; // character indices; end excluded
  friend bool operator==(const CharRange&, const CharRange&) = default;
};

// The lines of a paragraph `width` pixels wide, in order and covering every
// character; trailing hanging characters stay on their line. Every line holds
// one character at least. No characters give no lines.
std::vector<CharRange> WrapParagraph(const WrapInput& input, double width);

} // namespace minihost
