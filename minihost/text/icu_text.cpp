/*
 * Builds the UTF-16 copy of decoded characters that ICU reads, with maps both ways between code
 * units and characters. It also turns ICU failure codes into IcuError.
 */
#include "minihost/text/icu_text.h"

#include <unicode/utf16.h>

namespace minihost {

// Both maps end with one entry past the text, so the text's end maps in both directions. Example:
// "a" followed by U+1F600 gives units a, lead, trail; first_unit_ is 0, 1, 3 and char_of_unit_ is
// 0, 1, 1, 2.
IcuText::IcuText(const std::vector<Utf8Char>& chars) {
  units_.reserve(chars.size());
  first_unit_.reserve(chars.size() + 1);
  char_of_unit_.reserve(chars.size() + 1);
  for (size_t i = 0; i < chars.size(); ++i) {
    first_unit_.push_back(int32_t(units_.size()));
    const char32_t c = chars[i].value;
    if (c <= 0xFFFF) {
      units_.push_back(char16_t(c));
    } else {
      units_.push_back(char16_t(U16_LEAD(c)));
      units_.push_back(char16_t(U16_TRAIL(c)));
    }
    char_of_unit_.resize(units_.size(), i);
  }
  first_unit_.push_back(int32_t(units_.size()));
  char_of_unit_.push_back(chars.size());
}

IcuError::IcuError(const char* call, UErrorCode status)
    : std::runtime_error(std::string(call) + " failed: " + u_errorName(status)) {}

void CheckIcu(const char* call, UErrorCode status) {
  if (U_FAILURE(status)) throw IcuError(call, status);
}

UBreakIteratorPtr OpenBreakIterator(UBreakIteratorType type, const IcuText& text) {
  UErrorCode status = U_ZERO_ERROR;
  UBreakIteratorPtr iterator(ubrk_open(type, "root", text.units(), text.length(), &status));
  CheckIcu("ubrk_open", status);
  return iterator;
}

} // namespace minihost
