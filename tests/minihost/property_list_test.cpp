// The host's reader of module property lists, on lists of a made-up effect.
#include "minihost/property_list.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using minihost::ParsePropertyList;
using minihost::PropertyList;
using minihost::PropertyListError;

// One property as Encode writes it: a vendor code, a key code and the payload. With pad_in_length
// false, the recorded length leaves out the zero padding, which Encode then appends after the
// payload.
struct Property {
  std::string vendor = "8BIM";
  std::string key;
  std::vector<uint8_t> data;
  bool pad_in_length = true; // whether the zero padding counts in the length
};

// Writes the low 16 bits, least significant byte first: 0x0102 becomes 02 01. PutU32 writes the
// low half and then the high half, so the whole value is little-endian.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v);
  PutU16(out, v >> 16);
}
// Four-character codes are stored as their little-endian value: bytes backwards.
void PutCode(std::vector<uint8_t>& out, const std::string& code) { out.insert(out.end(), code.rbegin(), code.rend()); }

// Appends zeros until the size is a multiple of 4. Empty data stays empty.
std::vector<uint8_t> Padded(std::vector<uint8_t> data) {
  while (data.size() % 4 != 0) data.push_back(0);
  return data;
}
// A length byte, then the text, then padding. "Samples" (7 characters) fills exactly 8 bytes,
// while "Sample Glow" (11 characters) fills 12 bytes with no extra zero.
std::vector<uint8_t> Counted(const std::string& text) {
  std::vector<uint8_t> data{uint8_t(text.size())};
  data.insert(data.end(), text.begin(), text.end());
  return Padded(data);
}
// The text, a zero byte, then padding. "SampleMain" becomes 11 bytes and then 12; an empty string
// becomes a single zero padded to 4 bytes.
std::vector<uint8_t> Terminated(const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return Padded(data);
}
std::vector<uint8_t> Long(uint32_t v) {
  std::vector<uint8_t> data;
  PutU32(data, v);
  return data;
}
std::vector<uint8_t> Code(const std::string& code) {
  std::vector<uint8_t> data;
  PutCode(data, code);
  return data;
}

// A full effect list of thirteen properties. eSVR carries minor 3 in its high half and major 12 in
// its low half. eVER puts 2 at bit 19, 5 at bit 15, 1 at bit 11 and 7 in the low bits, which read
// back as "2.5.1". eINF's two bytes are left out of the padded length.
std::vector<Property> SampleProperties() {
  return {
      {"8BIM", "kind", Code("eFKT")},
      {"8BIM", "name", Counted("Sample Glow")},
      {"8BIM", "catg", Counted("Samples")},
      {"8BIM", "8664", Terminated("SampleMain")},
      {"8BIM", "ePVR", Long(0x00000002)},
      {"8BIM", "eSVR", Long((3u << 16) | 12u)},
      {"8BIM", "eVER", Long((2u << 19) | (5u << 15) | (1u << 11) | 7u)},
      {"8BIM", "eINF", {0x01, 0x00}, false},
      {"8BIM", "eGLO", Long(0x00000402)},
      {"8BIM", "eGL2", Long(0x00000008)},
      {"8BIM", "eMNA", Counted("SMPL Glow")},
      {"8BIM", "aeFL", Long(4)},
      {"8BIM", "xtra", Long(0xDEADBEEF)}, // unknown keys are skipped
  };
}

// The header is a 16-bit version, a zero word and the count, 10 bytes in all. Each property then
// takes 16 bytes (vendor, key, a zero word, the length) followed by its data. Unpadded data gets
// (4 - size % 4) % 4 zeros: 2 for eINF's two bytes, and none for a size that is already a multiple
// of 4.
std::vector<uint8_t> Encode(const std::vector<Property>& properties, uint16_t version = 1) {
  std::vector<uint8_t> out;
  PutU16(out, version);
  PutU32(out, 0);
  PutU32(out, uint32_t(properties.size()));
  for (const Property& p : properties) {
    PutCode(out, p.vendor);
    PutCode(out, p.key);
    PutU32(out, 0);
    PutU32(out, uint32_t(p.data.size()));
    out.insert(out.end(), p.data.begin(), p.data.end());
    if (!p.pad_in_length) out.insert(out.end(), (4 - p.data.size() % 4) % 4, 0);
  }
  return out;
}

TEST(ParsePropertyListTest, ReadsEveryPropertyOfAnEffect) {
  const PropertyList list = ParsePropertyList(Encode(SampleProperties()));
  // The count includes xtra, which sets no field.
  EXPECT_EQ(list.property_count, 13);
  EXPECT_EQ(list.kind, "eFKT");
  EXPECT_EQ(list.name, "Sample Glow");
  EXPECT_EQ(list.category, "Samples");
  EXPECT_EQ(list.entry_point, "SampleMain");
  EXPECT_EQ(list.match_name, "SMPL Glow");
  EXPECT_EQ(list.list_version_major, 2);
  EXPECT_EQ(list.list_version_minor, 0);
  // eSVR's low half, 12, is read as the major interface version and its high half, 3, as the
  // minor.
  EXPECT_EQ(list.interface_major, 12);
  EXPECT_EQ(list.interface_minor, 3);
  EXPECT_EQ(minihost::VersionString(list.version), "2.5.1");
  EXPECT_EQ(list.info_flags, 1u);
  EXPECT_EQ(list.out_flags, 0x402u);
  EXPECT_EQ(list.out_flags2, 8u);
  EXPECT_EQ(list.reserved_info, 4u);
}

// One malformed list: a label that also names the test, a generator for its bytes, and a fragment
// that the PropertyListError text must contain.
struct BadList {
  const char* what;
  std::function<std::vector<uint8_t>()> bytes;
  const char* message; // part of the error text
};
void PrintTo(const BadList& b, std::ostream* os) { *os << b.what; }

std::vector<uint8_t> Without(const std::string& key) {
  auto properties = SampleProperties();
  std::erase_if(properties, [&](const Property& p) { return p.key == key; });
  return Encode(properties);
}

// Every property with that key gets the new data, and its recorded length is the new data's size.
std::vector<uint8_t> With(const std::string& key, std::vector<uint8_t> data) {
  auto properties = SampleProperties();
  for (Property& p : properties) {
    if (p.key == key) p.data = std::move(data);
  }
  return Encode(properties);
}

std::vector<uint8_t> CutTo(size_t size) {
  auto bytes = Encode(SampleProperties());
  bytes.resize(size);
  return bytes;
}

class ParsePropertyListErrorTest : public ::testing::TestWithParam<BadList> {};

// The test passes only when PropertyListError is thrown with the fragment in its text. A parse
// that returns fails, and any other exception escapes the test.
TEST_P(ParsePropertyListErrorTest, NamesWhatIsWrong) {
  const std::vector<uint8_t> bytes = GetParam().bytes();
  try {
    ParsePropertyList(bytes);
    FAIL() << GetParam().what << ": parsed without an error";
  } catch (const PropertyListError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << GetParam().what << ": " << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, ParsePropertyListErrorTest,
    ::testing::Values(BadList{"empty", [] { return std::vector<uint8_t>{}; }, "ends early"},
                      BadList{"truncated header", [] { return CutTo(7); }, "ends early"},
                      BadList{"truncated property header", [] { return CutTo(10 + 9); }, "ends early"},
                      BadList{"truncated data", [] { return CutTo(Encode(SampleProperties()).size() - 3); },
                              "ends early"},
                      BadList{"list version 2", [] { return Encode(SampleProperties(), 2); }, "version is not 1"},
                      BadList{"absurd property count",
                              [] {
                                auto bytes = Encode(SampleProperties());
                                // Byte 9 is the high byte of the little-endian count stored at
                                // offsets 6 to 9. Setting it to 0x7F claims 0x7F00000D properties,
                                // over two billion.
                                bytes[9] = 0x7F;
                                return bytes;
                              },
                              "claims"},
                      BadList{"foreign vendor",
                              [] {
                                auto properties = SampleProperties();
                                // Index 1 is name; only its vendor changes.
                                properties[1].vendor = "ABCD";
                                return Encode(properties);
                              },
                              "vendor 'ABCD'"},
                      BadList{"duplicate key",
                              [] {
                                auto properties = SampleProperties();
                                // A second copy of name is appended, so its key appears twice.
                                properties.push_back(properties[1]);
                                return Encode(properties);
                              },
                              "appears twice"},
                      BadList{"not an effect", [] { return With("kind", Code("eFKX")); }, "not an effect"},
                      BadList{"no kind", [] { return Without("kind"); }, "not an effect"},
                      BadList{"no entry point", [] { return Without("8664"); }, "no entry point"},
                      BadList{"empty entry point", [] { return With("8664", Terminated("")); }, "no entry point"},
                      BadList{"unterminated entry point",
                              [] {
                                // The four characters have no terminating zero, so the recorded
                                // length is exactly 4.
                                return With("8664", {'M', 'a', 'i', 'n'});
                              },
                              "unterminated"},
                      BadList{"no match name", [] { return Without("eMNA"); }, "no match name"},
                      BadList{"counted string too long",
                              [] {
                                // The length byte says 20, but only 3 characters follow.
                                return With("name", {20, 'a', 'b', 'c'});
                              },
                              "malformed"},
                      BadList{"short long value",
                              [] {
                                return With("eGLO", {1, 2});
                              },
                              "shorter than 4 bytes"}),
    [](const ::testing::TestParamInfo<BadList>& info) {
      // Parameter names may hold only letters, digits and '_', so every other character is
      // replaced: "no kind" becomes "no_kind".
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

struct VersionCase {
  uint32_t encoded;
  const char* text;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.text; }

class VersionStringTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionStringTest, ReadsVersionSubVersionAndFixLevel) {
  EXPECT_EQ(minihost::VersionString(GetParam().encoded), GetParam().text);
}

// 0x000C0001 is (1 << 19) | (8 << 15) | 1, which reads as "1.8.0" because the low bit does not
// show. 0x7FF fills bits 0 to 10 and changes nothing. The last case puts 15 into both 4-bit fields
// at bits 15 and 11.
INSTANTIATE_TEST_SUITE_P(Encodings, VersionStringTest,
                         ::testing::Values(VersionCase{0x000C0001, "1.8.0"}, VersionCase{0, "0.0.0"},
                                           // build and stage bits do not show
                                           VersionCase{(1u << 19) | (8u << 15) | 0x7FF, "1.8.0"},
                                           VersionCase{(7u << 19) | (15u << 15) | (15u << 11), "7.15.15"}));

} // namespace
