/*
 * Formats values for messages: numbers with up to ten significant digits, user text either as it
 * is or quoted, and sorted numbers as joined ranges.
 */
#include "tools/ravelline_render/base/shown_values.h"

#include <cstdio>

#include "minihost/shown_text.h"

namespace ravelline_render {

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.10g", value);
  return text;
}

std::string QuotedText(std::string_view text) { return minihost::QuotedText(text, kQuotedTextLimit); }

std::string ShownText(std::string_view text) {
  bool plain = !text.empty() && text.size() <= kQuotedTextLimit;
  // Any space, control character, quote, backslash or byte outside ASCII sends the text to
  // QuotedText.
  for (char c : text) plain = plain && c > ' ' && c < 0x7F && c != '"' && c != '\\';
  return plain ? std::string(text) : QuotedText(text);
}

std::string NumberRanges(const std::vector<size_t>& numbers, size_t most_runs) {
  std::string text;
  size_t runs = 0;
  for (size_t i = 0; i < numbers.size(); ++runs) {
    if (runs == most_runs) return text + ", ...";
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
    if (j > i) text += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return text;
}

} // namespace ravelline_render
