/*
 * Splits UTF-8 text into characters that each carry their byte offset and length, and turns one
 * code point back into UTF-8 or into a "U+" name. DecodeUtf8 calls DecodeOne at each position and
 * advances by the length it returns, so the characters cover the text with no gaps. A byte that
 * cannot start a well-formed sequence becomes U+FFFD spanning only that byte, and decoding resumes
 * at the next byte.
 */
#include "minihost/text/utf8_chars.h"

#include <cstdio>
#include <string>

namespace minihost {
namespace {

constexpr char32_t kReplacementChar = 0xFFFD;

// The character that starts at `at`, or U+FFFD over one byte.
Utf8Char DecodeOne(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return Utf8Char{lead, at, 1};
  size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return Utf8Char{kReplacementChar, at, 1};
  }
  if (at + length > text.size()) return Utf8Char{kReplacementChar, at, 1};
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return Utf8Char{kReplacementChar, at, 1};
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and surrogates. Example: C0 80 decodes to 0,
  // under the two-byte minimum 0x80, so only C0 becomes U+FFFD and the lone 80 follows as another.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return Utf8Char{kReplacementChar, at, 1};
  return Utf8Char{value, at, length};
}

} // namespace

std::vector<Utf8Char> DecodeUtf8(std::string_view text) {
  std::vector<Utf8Char> chars;
  // There is at most one character per byte.
  chars.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    chars.push_back(DecodeOne(text, at));
    at += chars.back().length;
  }
  return chars;
}

std::string EncodeUtf8(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

std::string CodePointName(char32_t c) {
  char name[16];
  // 16 bytes hold "U+", up to eight hex digits and the terminator.
  std::snprintf(name, sizeof(name), "U+%04X", unsigned(c));
  return name;
}

} // namespace minihost
