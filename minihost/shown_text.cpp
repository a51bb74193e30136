#include "minihost/shown_text.h"

#include <cstdint>

namespace minihost {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at the start of `text`, or 0
// for a byte that starts none (a stray continuation, an overlong form, a
// surrogate, a code point past U+10FFFF, a sequence cut short).
size_t CharacterLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF; // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  return length;
}

// The code point of a well-formed character of `length` bytes.
std::uint32_t CodePoint(std::string_view text, size_t length) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t code = static_cast<unsigned char>(text[0]) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return code;
}

// The escape of a code point, or empty when it stands as it is.
std::string EscapeOf(std::uint32_t code) {
  switch (code) {
  case '"':
    return "\\\"";
  case '\\':
    return "\\\\";
  case '\b':
    return "\\b";
  case '\f':
    return "\\f";
  case '\n':
    return "\\n";
  case '\r':
    return "\\r";
  case '\t':
    return "\\t";
  default:
    break;
  }
  const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
  if (!control && code != 0x2028 && code != 0x2029) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string escape = "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) escape += kHex[(code >> shift) & 0xF];
  return escape;
}

// Whether ShownName may show the text as it is.
bool ReadsAsTyped(std::string_view text) {
  if (text.empty()) return false;
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharacterLength(text.substr(at));
    if (length == 0) return false;
    const std::uint32_t code = CodePoint(text.substr(at), length);
    if (code != '\\' && !EscapeOf(code).empty()) return false;
    at += length;
  }
  return true;
}

// The text with every character escaped for which `escapes` says so; bytes
// that are not UTF-8 become U+FFFD.
template <typename Escapes>
std::string EscapedWhere(std::string_view text, Escapes escapes) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharacterLength(text.substr(at));
    if (length == 0) {
      escaped += kReplacement;
      ++at;
      continue;
    }
    const std::uint32_t code = CodePoint(text.substr(at), length);
    const std::string escape = escapes(code) ? EscapeOf(code) : std::string();
    if (escape.empty()) {
      escaped += text.substr(at, length);
    } else {
      escaped += escape;
    }
    at += length;
  }
  return escaped;
}

} // namespace

std::string EscapedText(std::string_view text) {
  return EscapedWhere(text, [](std::uint32_t) { return true; });
}

std::string EscapedControls(std::string_view line) {
  return EscapedWhere(line, [](std::uint32_t code) { return code != '"' && code != '\\'; });
}

std::string QuotedText(std::string_view text, size_t limit) {
  std::string_view shown = text.substr(0, limit);
  // Cut on a character boundary: never inside a UTF-8 sequence.
  while (!shown.empty() && shown.size() < text.size() && IsContinuation(static_cast<unsigned char>(text[shown.size()])))
    shown.remove_suffix(1);
  return "\"" + EscapedText(shown) + (shown.size() < text.size() ? "...\"" : "\"");
}

std::string ShownName(std::string_view text) { return ReadsAsTyped(text) ? std::string(text) : QuotedText(text); }

} // namespace minihost
