// Where a paragraph may break into lines: Unicode line breaking (UAX #14) as
// ICU's line break iterator gives it, with the root locale's rules. A line
// may start after spaces and hyphens, between ideographs, kana and Hangul
// syllables, between emoji; never before closing punctuation or a mark, never
// after opening punctuation; a line must start after a line separator
// (U+2028, U+000B, U+000C). Languages written without spaces between words
// (Thai, Lao, Khmer, Myanmar) break between the words of ICU's dictionaries.
//
// WrapParagraph then fills lines greedily, as a host's paragraph text does: a
// line takes every word that fits; a word wider than the line alone is split
// between user-perceived characters (ICU's grapheme clusters), so that a
// flag, an accented letter or a Hangul syllable in jamo stays whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "minihost/text/utf8_chars.h"

namespace minihost {

enum class LineBreak : uint8_t {
  kNone,      // the line goes on
  kAllowed,   // a line may start here
  kMandatory, // a line starts here
};

// One per character: the break before it (kNone before the first). Throws
// IcuError when ICU has no line breaking rules.
std::vector<LineBreak> FindLineBreaks(const std::vector<Utf8Char>& chars);

// One per character: true where a user-perceived character (an extended
// grapheme cluster) starts. Throws IcuError.
std::vector<bool> FindCharacterStarts(const std::vector<Utf8Char>& chars);

// True for a character that hangs past the end of a line without counting
// toward its width: a space, or the line separator that ends the line.
bool HangsAtLineEnd(char32_t c);
// True for a character after which a line must end (line separators).
bool EndsLine(char32_t c);

struct WrapInput {
  std::vector<double> advances;  // of each character, in pixels
  std::vector<LineBreak> breaks; // before each character (FindLineBreaks)
  std::vector<bool> may_split;   // before each character, when a word must be split
  std::vector<bool> hangs;       // HangsAtLineEnd of each character
};

struct CharRange {
  size_t begin = 0, end = 0; // character indices; end excluded
  friend bool operator==(const CharRange&, const CharRange&) = default;
};

// The lines of a paragraph `width` pixels wide, in order and covering every
// character; trailing hanging characters stay on their line. A mandatory
// break ends a line. Every line holds one character at least. No characters
// give no lines.
std::vector<CharRange> WrapParagraph(const WrapInput& input, double width);

} // namespace minihost
