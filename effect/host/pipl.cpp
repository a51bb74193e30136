/*
 * Writes the plug-in property list into a byte vector, little-endian throughout. Each property is
 * a four-word header (signature, key, zero, byte length) followed by its data, padded with zeros
 * to a multiple of four bytes. BuildPropertyList writes a version, a reserved word and a property
 * count kept by hand, then the properties, and moves the bytes out.
 */
#include "host/pipl.h"

#include <string_view>

namespace ravelline {
namespace {

// The first character goes in the top byte, so U32 writes the four in reverse order: "abcd" is
// 0x61626364 and goes out as 64 63 62 61. A literal that is not exactly four characters does not
// compile.
constexpr uint32_t FourCC(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
         uint32_t(uint8_t(code[3]));
}

class PropertyWriter {
 public:
  void U16(uint16_t v) {
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void Header(const char (&key)[5], uint32_t length) {
    U32(FourCC("8BIM"));
    U32(FourCC(key));
    U32(0);
    U32(length);
  }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // Length-counted string; the padding counts in the property's length.
  void PascalString(const char (&key)[5], std::string_view text) {
    // Example: 13 text bytes plus the count byte make 14, which rounds up to 16, so 2 zeros
    // follow.
    const uint32_t length = uint32_t((1 + text.size() + 3) / 4 * 4);
    Header(key, length);
    bytes_.push_back(uint8_t(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    Zeros(length - 1 - text.size());
  }
  // Zero-terminated string; the padding counts in the property's length.
  void CString(const char (&key)[5], std::string_view text) {
    // Example: 10 text bytes plus the terminator make 11, which rounds up to 12; Zeros writes both
    // trailing zeros, and the first of them is the terminator.
    const uint32_t length = uint32_t((text.size() + 1 + 3) / 4 * 4);
    Header(key, length);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    Zeros(length - text.size());
  }
  void Long(const char (&key)[5], uint32_t value) {
    Header(key, 4);
    U32(value);
  }
  void TwoShorts(const char (&key)[5], uint16_t first, uint16_t second) {
    Header(key, 4);
    U16(first);
    U16(second);
  }
  // A 2-byte property; its padding is not counted in the length.
  void Short(const char (&key)[5], uint16_t value) {
    Header(key, 2);
    U16(value);
    Zeros(2);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

} // namespace

std::vector<uint8_t> BuildPropertyList() {
  PropertyWriter w;
  w.U16(1);  // version
  w.U32(0);  // reserved
  // Must equal the number of properties written below, which is twelve.
  w.U32(12); // property count
  w.Long("kind", FourCC("eFKT"));
  w.PascalString("name", kEffectName);
  w.PascalString("catg", kCategory);
  w.CString("8664", kEntryPointName);
  w.TwoShorts("ePVR", 2, 0);
  w.TwoShorts("eSVR", uint16_t(kInterfaceMajor), uint16_t(kInterfaceMinor));
  w.Long("eVER", kEffectVersion);
  w.Short("eINF", 0);
  w.Long("eGLO", uint32_t(kGlobalOutFlags));
  w.Long("eGL2", uint32_t(kGlobalOutFlags2));
  w.PascalString("eMNA", kMatchName);
  w.Long("aeFL", uint32_t(kReservedInfo));
  return w.Take();
}

} // namespace ravelline
