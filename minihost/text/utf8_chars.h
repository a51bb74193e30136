// The characters of UTF-8 text with their byte offsets. A byte that does not
// begin a valid sequence is one character, U+FFFD, one byte long, as the
// shaper reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace minihost {

struct Utf8Char {
  char32_t value = 0;
  size_t offset = 0; // of its first byte
  size_t length = 1; // in bytes
};

std::vector<Utf8Char> DecodeUtf8(std::string_view text);

// The character as UTF-8 (U+FFFD for a value that is no character).
std::string EncodeUtf8(char32_t c);

// "U+4E2D" (at least four hexadecimal digits).
std::string CodePointName(char32_t c);

} // namespace minihost
