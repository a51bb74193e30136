// Text as ICU reads it: the UTF-16 code units of decoded characters, with
// the way back from a code unit to its character, and owners of the ICU
// objects the layout opens, so that every path closes them.
#pragma once

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "minihost/text/utf8_chars.h"

namespace minihost {

class IcuText {
 public:
  // U+FFFD stands for a byte that begins no valid character, as it does in
  // the decoded characters.
  explicit IcuText(const std::vector<Utf8Char>& chars);
  IcuText(const IcuText&) = delete; // ICU objects keep pointers to the units
  IcuText& operator=(const IcuText&) = delete;

  const UChar* units() const { return units_.data(); }
  int32_t length() const { return int32_t(units_.size()); }
  size_t char_count() const { return first_unit_.size() - 1; }
  // The first code unit of character i (i = char_count() gives length()).
  int32_t UnitOf(size_t char_index) const { return first_unit_[char_index]; }
  // The character that code unit u belongs to (u = length() gives char_count()).
  size_t CharOf(int32_t unit) const { return char_of_unit_[size_t(unit)]; }

 private:
  std::u16string units_;
  std::vector<int32_t> first_unit_;
  std::vector<size_t> char_of_unit_;
};

// An ICU call that failed; the message names the call and ICU's error.
class IcuError : public std::runtime_error {
 public:
  IcuError(const char* call, UErrorCode status);
};

// Throws IcuError when `status` reports a failure.
void CheckIcu(const char* call, UErrorCode status);

struct UBreakIteratorCloser {
  void operator()(UBreakIterator* b) const { ubrk_close(b); }
};
using UBreakIteratorPtr = std::unique_ptr<UBreakIterator, UBreakIteratorCloser>;

struct UBiDiCloser {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};
using UBiDiPtr = std::unique_ptr<UBiDi, UBiDiCloser>;

// A break iterator of `type` over the whole text, with the root locale's
// rules (the same on every machine, whatever its locale). Throws IcuError.
UBreakIteratorPtr OpenBreakIterator(UBreakIteratorType type, const IcuText& text);

} // namespace minihost
