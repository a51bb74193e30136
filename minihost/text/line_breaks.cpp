#include "minihost/text/line_breaks.h"

#include <hb.h>

#include "minihost/text/font_runs.h"

namespace minihost {
namespace {

// The line breaking classes the rules below tell apart.
enum class BreakClass {
  kAlphabetic,  // letters, symbols and the rest: words
  kNumeric,     // digits
  kSpace,       // U+0020: a break may follow
  kZeroWidth,   // U+200B: a break may follow
  kBreakAfter,  // hyphens, dashes, other spaces, tab: a break may follow
  kHyphen,      // U+002D: a break may follow, except before a digit
  kIdeographic, // Han, kana, Hangul, Yi, emoji: a break on either side
  kOpening,     // opening brackets: no break after
  kClosing,     // closing brackets and punctuation, small kana: no break before
  kQuotation,   // quotation marks: no break on either side
  kGlue,        // no-break space, word joiner: no break on either side
  kCombining,   // marks, joiners, variation selectors: no break before
};

bool IsCjkPunctuationThatCloses(char32_t c) {
  switch (c) {
  case 0x3001:
  case 0x3002:
  case 0xFF0C:
  case 0xFF0E:
  case 0xFF1A:
  case 0xFF1B:
  case 0xFF01:
  case 0xFF1F:
  case 0x30FC:
  case 0x30FB:
  case 0x3005:
  case 0x309D:
  case 0x309E:
  case 0x30FD:
  case 0x30FE:
  case 0x2026:
  case 0x2025:
  case 0x203C:
  case 0x2047:
  case 0x2048:
  case 0x2049:
  case 0xFF05:
  case 0x00B0:
  case 0x2030:
    return true;
  default:
    break;
  }
  // Small kana: ぁぃぅぇぉっゃゅょゎ and their katakana, ヵヶ, and the small katakana extension.
  const char32_t small_hiragana[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E};
  for (char32_t h : small_hiragana) {
    if (c == h || c == h + 0x60) return true;
  }
  return c == 0x30F5 || c == 0x30F6 || (c >= 0x31F0 && c <= 0x31FF);
}

bool IsIdeographicScript(hb_script_t script) {
  return script == HB_SCRIPT_HAN || script == HB_SCRIPT_HIRAGANA || script == HB_SCRIPT_KATAKANA ||
         script == HB_SCRIPT_HANGUL || script == HB_SCRIPT_BOPOMOFO || script == HB_SCRIPT_YI;
}

BreakClass ClassOf(char32_t c) {
  switch (c) {
  case 0x0020:
    return BreakClass::kSpace;
  case 0x200B:
    return BreakClass::kZeroWidth;
  case 0x002D:
    return BreakClass::kHyphen;
  case 0x0009:
  case 0x00AD:
  case 0x2010:
  case 0x2012:
  case 0x2013:
  case 0x2014:
  case 0x058A:
  case 0x3000:
    return BreakClass::kBreakAfter;
  case 0x00A0:
  case 0x202F:
  case 0x2007:
  case 0x2011:
  case 0x2060:
  case 0xFEFF:
  case 0x0F0C:
    return BreakClass::kGlue;
  case 0x200D:
    return BreakClass::kCombining;
  case 0x0021:
  case 0x003F:
  case 0x002C:
  case 0x002E:
  case 0x003A:
  case 0x003B:
  case 0x002F:
  case 0x0025:
    return BreakClass::kClosing;
  case 0x0022:
  case 0x0027:
    return BreakClass::kQuotation;
  default:
    break;
  }
  if (IsCjkPunctuationThatCloses(c)) return BreakClass::kClosing;
  if (JoinsPrevious(c)) return BreakClass::kCombining;
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  switch (hb_unicode_general_category(unicode, c)) {
  case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
    return BreakClass::kBreakAfter;
  case HB_UNICODE_GENERAL_CATEGORY_OPEN_PUNCTUATION:
    return BreakClass::kOpening;
  case HB_UNICODE_GENERAL_CATEGORY_CLOSE_PUNCTUATION:
    return BreakClass::kClosing;
  case HB_UNICODE_GENERAL_CATEGORY_INITIAL_PUNCTUATION:
  case HB_UNICODE_GENERAL_CATEGORY_FINAL_PUNCTUATION:
    return BreakClass::kQuotation;
  case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
    return BreakClass::kNumeric;
  default:
    break;
  }
  // Emoji and pictographs break like ideographs.
  if ((c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF)) return BreakClass::kIdeographic;
  if (IsIdeographicScript(hb_unicode_script(unicode, c))) return BreakClass::kIdeographic;
  return BreakClass::kAlphabetic;
}

// Whether a line may start at character k, given the classes before it.
bool MayBreakBefore(const std::vector<BreakClass>& classes, size_t k) {
  const BreakClass before = classes[k - 1];
  const BreakClass here = classes[k];
  // Never before a space, a mark, closing punctuation or what follows a joiner.
  if (here == BreakClass::kSpace || here == BreakClass::kZeroWidth || here == BreakClass::kCombining ||
      here == BreakClass::kClosing)
    return false;
  if (before == BreakClass::kZeroWidth) return true;
  // Opening punctuation keeps the next word, even across spaces.
  size_t last = k - 1;
  while (last > 0 && classes[last] == BreakClass::kSpace) --last;
  if (classes[last] == BreakClass::kOpening) return false;
  if (here == BreakClass::kGlue || before == BreakClass::kGlue) return before == BreakClass::kSpace;
  if (here == BreakClass::kQuotation || before == BreakClass::kQuotation) return before == BreakClass::kSpace;
  if (before == BreakClass::kSpace) return true;
  if (here == BreakClass::kBreakAfter || here == BreakClass::kHyphen) return false;
  if (before == BreakClass::kHyphen) return here != BreakClass::kNumeric;
  if (before == BreakClass::kBreakAfter) return true;
  return here == BreakClass::kIdeographic || before == BreakClass::kIdeographic;
}

} // namespace

std::vector<bool> LineBreakOpportunities(const std::vector<Utf8Char>& chars) {
  // A mark or joiner takes the class of the character it belongs to (a
  // space's stays a mark); it never starts a line, whatever class it took.
  std::vector<BreakClass> classes;
  std::vector<bool> breaks(chars.size(), false);
  classes.reserve(chars.size());
  for (size_t k = 0; k < chars.size(); ++k) {
    const BreakClass own = ClassOf(chars[k].value);
    const bool joins = own == BreakClass::kCombining && k > 0 && classes.back() != BreakClass::kSpace;
    classes.push_back(joins ? classes.back() : own);
    if (k > 0) breaks[k] = own != BreakClass::kCombining && MayBreakBefore(classes, k);
  }
  return breaks;
}

bool HangsAtLineEnd(char32_t c) {
  return c == 0x0020 || c == 0x3000 || c == 0x0009 || (c >= 0x2000 && c <= 0x200A && c != 0x2007);
}

std::vector<CharRange> WrapParagraph(const WrapInput& input, double width) {
  const size_t n = input.advances.size();
  std::vector<double> before(n + 1, 0.0); // width of the characters before each index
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
      if (k < n && !input.may_break[k]) continue;
      if (first_break == n) first_break = k;
      if (line_width(begin, k) > width) break;
      fits = k;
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
