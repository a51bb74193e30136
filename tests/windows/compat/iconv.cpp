/*
 * Implements iconv on top of Windows code pages. Each conversion goes from the source encoding to
 * UTF-16 and then from UTF-16 to the target encoding. A descriptor holds only the two code page
 * numbers, so calls share no state. Each call converts all of its input or none of it.
 */
#include "iconv.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

// The two code pages chosen by iconv_open; iconv_close deletes it.
struct RavellineIconv {
  UINT to_code_page;
  UINT from_code_page;
};

namespace {

constexpr UINT kUtf16 = 1200; // Windows' own code page number for UTF-16LE

// The Windows code page of an iconv encoding name; 0 when unknown.
UINT CodePageOf(std::string_view name) {
  // Upper-cased copy, so "utf-8" and "UTF-8" match; the cast avoids undefined toupper behaviour
  // for negative chars.
  std::string upper(name);
  for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
  if (upper == "UTF-8" || upper == "UTF8") return CP_UTF8;
  if (upper == "GBK" || upper == "CP936" || upper == "GB2312") return 936;
  if (upper == "UTF-16LE") return kUtf16;
  return 0;
}

// The text as UTF-16; false when it is not valid in the code page.
bool ToUtf16(UINT code_page, const char* text, size_t size, std::wstring* wide) {
  if (code_page == kUtf16) {
    // UTF-16LE input is copied as is; an odd byte count cannot be whole 16-bit units.
    if (size % 2 != 0) return false;
    wide->assign(size / 2, L'\0');
    std::memcpy(wide->data(), text, size);
    return true;
  }
  // Empty input gives empty output; MultiByteToWideChar would report 0 for it, which the check
  // below takes as failure.
  if (size == 0) return wide->clear(), true;
  // The first call measures the output length and the second converts; MB_ERR_INVALID_CHARS makes
  // invalid bytes fail the conversion instead of being replaced.
  const int count = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text, int(size), nullptr, 0);
  if (count <= 0) return false;
  wide->assign(size_t(count), L'\0');
  return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text, int(size), wide->data(), count) == count;
}

// UTF-16 in the code page; false when a character has no representation there.
bool FromUtf16(UINT code_page, const std::wstring& wide, std::string* text) {
  if (code_page == kUtf16) {
    text->assign(wide.size() * 2, '\0');
    std::memcpy(text->data(), wide.data(), text->size());
    return true;
  }
  if (wide.empty()) return text->clear(), true;
  // For UTF-8, WC_ERR_INVALID_CHARS rejects unpaired surrogates. For the other code pages,
  // WC_NO_BEST_FIT_CHARS stops characters being silently mapped to near equivalents.
  const DWORD flags = code_page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  // For CP_UTF8 the default-character pointer must be null, so used_default stays FALSE there.
  BOOL* used_default_out = code_page == CP_UTF8 ? nullptr : &used_default;
  const int size =
      WideCharToMultiByte(code_page, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, used_default_out);
  // For example, a character with no GBK form sets used_default and fails the conversion.
  if (size <= 0 || used_default) return false;
  text->assign(size_t(size), '\0');
  return WideCharToMultiByte(code_page, flags, wide.data(), int(wide.size()), text->data(), size, nullptr,
                             used_default_out) == size &&
         !used_default;
}

} // namespace

extern "C" {

iconv_t iconv_open(const char* to_code, const char* from_code) {
  const UINT to = CodePageOf(to_code);
  const UINT from = CodePageOf(from_code);
  if (to == 0 || from == 0) {
    errno = EINVAL;
    return iconv_t(-1);
  }
  // Both names are known here; errors in the text show up only in iconv.
  return new RavellineIconv{to, from};
}

size_t iconv(iconv_t cd, char** in, size_t* in_left, char** out, size_t* out_left) {
  if (cd == nullptr || cd == iconv_t(-1)) {
    errno = EBADF;
    return size_t(-1);
  }
  // A call with null input only resets state; there is none, so 0 is returned.
  if (in == nullptr || *in == nullptr) return 0; // no shift state to reset
  std::wstring wide;
  std::string converted;
  // Both failures report EILSEQ, and the pointers and counts are left unchanged.
  if (!ToUtf16(cd->from_code_page, *in, *in_left, &wide) || !FromUtf16(cd->to_code_page, wide, &converted)) {
    errno = EILSEQ;
    return size_t(-1);
  }
  // On E2BIG nothing is written and nothing moves; unlike POSIX iconv, no partial output is
  // produced.
  if (converted.size() > *out_left) {
    errno = E2BIG;
    return size_t(-1);
  }
  std::memcpy(*out, converted.data(), converted.size());
  *in += *in_left;
  *in_left = 0;
  *out += converted.size();
  *out_left -= converted.size();
  // 0 irreversible conversions, since any replacement would have failed above.
  return 0;
}

int iconv_close(iconv_t cd) {
  if (cd == nullptr || cd == iconv_t(-1)) {
    errno = EBADF;
    return -1;
  }
  delete cd;
  return 0;
}

} // extern "C"
