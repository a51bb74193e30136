/*
 * Parses a little-endian binary property list into a PropertyList, reading through a Reader cursor
 * that throws instead of reading past the end. A header holds a version that must be 1, a skipped
 * word and a property count capped at 1024. Each record then gives a vendor code, a key code, an
 * ignored id, a data length and the data, padded to a multiple of four. The data is decoded by key
 * with CodeString, PascalString, CString or Long, and unknown keys are skipped. After the loop the
 * list must have kind "eFKT", an entry point and a match name. Every failure throws
 * PropertyListError.
 */
#include "minihost/property_list.h"

#include <set>

#include "minihost/shown_text.h"

namespace minihost {
namespace {

// Forward-only cursor: each read calls Need first, so a short list throws rather than reading out
// of range. It holds a reference, so the vector must outlive it.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  size_t position() const { return pos_; }
  uint16_t U16() {
    Need(2);
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    const uint16_t v = uint16_t(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    const uint32_t hi = U16();
    // The low half is read first because it comes first in the bytes, so 78 56 34 12 gives
    // 0x12345678. Separate statements fix the order of the two reads.
    return lo | (hi << 16);
  }
  std::vector<uint8_t> Bytes(size_t count) {
    Need(count);
    std::vector<uint8_t> out(bytes_.begin() + long(pos_), bytes_.begin() + long(pos_ + count));
    pos_ += count;
    return out;
  }
  void Skip(size_t count) {
    Need(count);
    pos_ += count;
  }

 private:
  void Need(size_t count) const {
    if (pos_ + count > bytes_.size())
      throw PropertyListError("property list ends early at byte " + std::to_string(pos_));
  }
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// Codes are stored as their little-endian value, so the bytes read backwards.
std::string CodeString(uint32_t code) {
  std::string s(4, ' ');
  // The highest byte comes first, so 0x41424344 gives "ABCD", which is stored in the file as the
  // bytes D, C, B, A.
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
  return s;
}

std::string PascalString(const std::vector<uint8_t>& data, const std::string& key) {
  // The first byte is the count, so {3,'a','b','c'} gives "abc". Any bytes after the counted ones
  // are ignored.
  if (data.empty() || size_t(data[0]) + 1 > data.size())
    throw PropertyListError("property '" + EscapedText(key) + "' holds a malformed counted string");
  return std::string(data.begin() + 1, data.begin() + 1 + data[0]);
}

std::string CString(const std::vector<uint8_t>& data, const std::string& key) {
  for (size_t i = 0; i < data.size(); ++i) {
    // The text stops at the first zero byte, and anything after it is ignored.
    if (data[i] == 0) return std::string(data.begin(), data.begin() + long(i));
  }
  throw PropertyListError("property '" + EscapedText(key) + "' holds an unterminated string");
}

uint32_t Long(const std::vector<uint8_t>& data, const std::string& key) {
  if (data.size() < 4) throw PropertyListError("property '" + EscapedText(key) + "' is shorter than 4 bytes");
  // Only the first four bytes are read; longer data is accepted.
  return uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24);
}

} // namespace

PropertyList ParsePropertyList(const std::vector<uint8_t>& bytes) {
  Reader in(bytes);
  PropertyList list;
  if (in.U16() != 1) throw PropertyListError("property list version is not 1");
  in.U32(); // reserved
  const uint32_t count = in.U32();
  if (count > 1024) throw PropertyListError("property list claims " + std::to_string(count) + " properties");
  // The header's count is kept as given, so unknown keys are counted too.
  list.property_count = int(count);
  std::set<std::string> seen;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string vendor = CodeString(in.U32());
    const std::string key = CodeString(in.U32());
    in.U32(); // id
    const uint32_t length = in.U32();
    // The vendor and duplicate checks run before the data is read, so a bad record fails even if
    // its data is truncated.
    if (vendor != "8BIM")
      throw PropertyListError("property '" + EscapedText(key) + "' has vendor '" + EscapedText(vendor) + "'");
    // Duplicates are caught for every key, including ones that are not decoded.
    if (!seen.insert(key).second) throw PropertyListError("property '" + EscapedText(key) + "' appears twice");
    const std::vector<uint8_t> data = in.Bytes(length);
    // A length of 5 skips 3 bytes, while a length of 8 skips 0 because of the outer % 4.
    in.Skip((4 - length % 4) % 4); // padding not counted in the length
    if (key == "kind") {
      list.kind = CodeString(Long(data, key));
    } else if (key == "name") {
      list.name = PascalString(data, key);
    } else if (key == "catg") {
      list.category = PascalString(data, key);
    } else if (key == "8664") {
      list.entry_point = CString(data, key);
    } else if (key == "eMNA") {
      list.match_name = PascalString(data, key);
    } else if (key == "ePVR") {
      const uint32_t v = Long(data, key);
      // The low half is the major version: 0x00020001 gives major 1 and minor 2.
      list.list_version_major = uint16_t(v & 0xFFFF);
      list.list_version_minor = uint16_t(v >> 16);
    } else if (key == "eSVR") {
      const uint32_t v = Long(data, key);
      list.interface_major = uint16_t(v & 0xFFFF);
      list.interface_minor = uint16_t(v >> 16);
    } else if (key == "eVER") {
      list.version = Long(data, key);
    } else if (key == "eINF") {
      if (data.size() < 2) throw PropertyListError("property 'eINF' is shorter than 2 bytes");
      // Only two bytes, little-endian; any further bytes are ignored.
      list.info_flags = uint32_t(data[0] | (data[1] << 8));
    } else if (key == "eGLO") {
      list.out_flags = Long(data, key);
    } else if (key == "eGL2") {
      list.out_flags2 = Long(data, key);
    } else if (key == "aeFL") {
      list.reserved_info = Long(data, key);
    }
  }
  // kind starts empty, so a list without a "kind" record fails here too.
  if (list.kind != "eFKT")
    throw PropertyListError("module kind is '" + EscapedText(list.kind) + "', not an effect ('eFKT')");
  if (list.entry_point.empty()) throw PropertyListError("property list names no entry point ('8664')");
  if (list.match_name.empty()) throw PropertyListError("property list holds no match name ('eMNA')");
  return list;
}

std::string VersionString(uint32_t version) {
  // Major is bits 19–21, minor 15–18 and fix 11–14. For example 0x000C0000 gives (0xC0000>>19)&7 =
  // 1, (0xC0000>>15)&0xF = 8 and 0, which is "1.8.0". The lower 11 bits are ignored.
  const uint32_t major = (version >> 19) & 0x7;
  const uint32_t minor = (version >> 15) & 0xF;
  const uint32_t fix = (version >> 11) & 0xF;
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(fix);
}

} // namespace minihost
