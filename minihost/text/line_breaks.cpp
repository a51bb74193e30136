/*
 * Finds where a paragraph may break and where user-perceived characters start by running ICU break
 * iterators and mapping each iterator position back to a character index with CharOf;
 * WrapParagraph packs lines greedily from those results and the advances.
 */
#include "minihost/text/line_breaks.h"

#include "minihost/text/icu_text.h"

namespace minihost {

std::vector<LineBreak> FindLineBreaks(const std::vector<Utf8Char>& chars) {
  std::vector<LineBreak> breaks(chars.size(), LineBreak::kNone);
  if (chars.empty()) return breaks;
  const IcuText text(chars);
  const UBreakIteratorPtr iterator = OpenBreakIterator(UBRK_LINE, text);
  // Starts with ubrk_next, so position 0 is skipped and the first character keeps kNone; the
  // text's end position is skipped too, having no character after it.
  for (int32_t at = ubrk_next(iterator.get()); at != UBRK_DONE && at < text.length(); at = ubrk_next(iterator.get())) {
    const bool hard = ubrk_getRuleStatus(iterator.get()) >= UBRK_LINE_HARD;
    breaks[text.CharOf(at)] = hard ? LineBreak::kMandatory : LineBreak::kAllowed;
  }
  return breaks;
}

std::vector<bool> FindCharacterStarts(const std::vector<Utf8Char>& chars) {
  std::vector<bool> starts(chars.size(), false);
  if (chars.empty()) return starts;
  const IcuText text(chars);
  const UBreakIteratorPtr iterator = OpenBreakIterator(UBRK_CHARACTER, text);
  // Starts at ubrk_first, so the first character is marked as a start.
  for (int32_t at = ubrk_first(iterator.get()); at != UBRK_DONE && at < text.length(); at = ubrk_next(iterator.get()))
    starts[text.CharOf(at)] = true;
  return starts;
}

bool EndsLine(char32_t c) { return c == 0x000B || c == 0x000C || c == 0x2028; }

bool HangsAtLineEnd(char32_t c) {
  return c == 0x0020 || c == 0x3000 || c == 0x0009 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || EndsLine(c);
}

std::vector<CharRange> WrapParagraph(const WrapInput& input, double width) {
  const size_t n = input.advances.size();
  std::vector<double> before(n + 1, 0.0); // width of the characters before each index
  // Prefix sums: before[k] - before[b] is the width of [b, k); advances {2, 2, 2} give {0, 2, 4,
  // 6}.
  for (size_t i = 0; i < n; ++i) before[i + 1] = before[i] + input.advances[i];
  // The width of [begin, end) without the characters that hang at its end.
  const auto line_width = [&](size_t begin, size_t end) {
    while (end > begin && input.hangs[end - 1]) --end;
    return before[end] - before[begin];
  };
  std::vector<CharRange> lines;
  for (size_t begin = 0; begin < n;) {
    size_t fits = 0;        // the furthest break whose line fits
    size_t first_break = n; // the first break after begin
    for (size_t k = begin + 1; k <= n; ++k) {
      if (k < n && input.breaks[k] == LineBreak::kNone) continue;
      if (first_break == n) first_break = k;
      // E.g. "ab cd" with advances of 2 and width 6: at k = 3 the hanging space is trimmed and
      // width 4 fits; at k = 5 width 10 overflows, so the line is [0, 3).
      if (line_width(begin, k) > width) break;
      fits = k;
      if (k < n && input.breaks[k] == LineBreak::kMandatory) break;
    }
    if (fits == 0) {
      // The first word alone is wider than the line: split it between
      // characters, keeping one character at least.
      fits = begin + 1;
      for (size_t k = begin + 2; k <= first_break; ++k) {
        if (k < n && !input.may_split[k]) continue;
        if (line_width(begin, k) > width) break;
        fits = k;
      }
      while (fits < n && fits < first_break && !input.may_split[fits]) ++fits;
    }
    lines.push_back(CharRange{begin, fits});
    begin = fits;
  }
  return lines;
}

} // namespace minihost
