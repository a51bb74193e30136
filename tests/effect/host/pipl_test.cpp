// The property list the host reads before it runs any code of the module.
#include "host/pipl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "minihost/property_list.h"
#include "support/host_fixture.h"

namespace {

// Every property: vendor '8BIM' and key, both stored as little-endian values
// (so their bytes read backwards), id 0, data length, data, zero padding.
// clang-format off
const std::vector<uint8_t> kExpectedBytes = {
  0x01, 0x00,                                // list version 1
  0x00, 0x00, 0x00, 0x00,                    // reserved
  0x0C, 0x00, 0x00, 0x00,                    // 12 properties
  // kind: 'eFKT'
  'M', 'I', 'B', '8', 'd', 'n', 'i', 'k', 0, 0, 0, 0, 4, 0, 0, 0,
  'T', 'K', 'F', 'e',
  // name: counted "Ravelline 1.8", padding counted in the length
  'M', 'I', 'B', '8', 'e', 'm', 'a', 'n', 0, 0, 0, 0, 16, 0, 0, 0,
  13, 'R', 'a', 'v', 'e', 'l', 'l', 'i', 'n', 'e', ' ', '1', '.', '8', 0, 0,
  // catg: counted "Brackenmoor Tools"
  'M', 'I', 'B', '8', 'g', 't', 'a', 'c', 0, 0, 0, 0, 20, 0, 0, 0,
  17, 'B', 'r', 'a', 'c', 'k', 'e', 'n', 'm', 'o', 'o', 'r', ' ', 'T', 'o', 'o', 'l', 's', 0, 0,
  // 8664: zero-terminated "EffectMain"
  'M', 'I', 'B', '8', '4', '6', '6', '8', 0, 0, 0, 0, 12, 0, 0, 0,
  'E', 'f', 'f', 'e', 'c', 't', 'M', 'a', 'i', 'n', 0, 0,
  // ePVR: 2.0
  'M', 'I', 'B', '8', 'R', 'V', 'P', 'e', 0, 0, 0, 0, 4, 0, 0, 0,
  2, 0, 0, 0,
  // eSVR: 13.28
  'M', 'I', 'B', '8', 'R', 'V', 'S', 'e', 0, 0, 0, 0, 4, 0, 0, 0,
  13, 0, 28, 0,
  // eVER: 0x000C0001
  'M', 'I', 'B', '8', 'R', 'E', 'V', 'e', 0, 0, 0, 0, 4, 0, 0, 0,
  0x01, 0x00, 0x0C, 0x00,
  // eINF: 2 bytes, then 2 bytes of padding outside the length
  'M', 'I', 'B', '8', 'F', 'N', 'I', 'e', 0, 0, 0, 0, 2, 0, 0, 0,
  0, 0, 0, 0,
  // eGLO: 0x04000006
  'M', 'I', 'B', '8', 'O', 'L', 'G', 'e', 0, 0, 0, 0, 4, 0, 0, 0,
  0x06, 0x00, 0x00, 0x04,
  // eGL2: 0x09000008
  'M', 'I', 'B', '8', '2', 'L', 'G', 'e', 0, 0, 0, 0, 4, 0, 0, 0,
  0x08, 0x00, 0x00, 0x09,
  // eMNA: counted "BKRV2"
  'M', 'I', 'B', '8', 'A', 'N', 'M', 'e', 0, 0, 0, 0, 8, 0, 0, 0,
  5, 'B', 'K', 'R', 'V', '2', 0, 0,
  // aeFL: 8
  'M', 'I', 'B', '8', 'L', 'F', 'e', 'a', 0, 0, 0, 0, 4, 0, 0, 0,
  8, 0, 0, 0,
};
// clang-format on

TEST(PropertyListTest, BytesAreTheResourceTheHostReads) {
  const std::vector<uint8_t> bytes = ravelline::BuildPropertyList();
  ASSERT_EQ(bytes.size(), kExpectedBytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(int(bytes[i]), int(kExpectedBytes[i])) << "first difference at byte " << i;
  }
}

TEST(PropertyListTest, ParsesBackIntoTheModulesIdentity) {
  const minihost::PropertyList list = minihost::ParsePropertyList(ravelline::BuildPropertyList());
  EXPECT_EQ(list.property_count, 12);
  EXPECT_EQ(list.kind, "eFKT");
  EXPECT_EQ(list.name, "Ravelline 1.8");
  EXPECT_EQ(list.category, "Brackenmoor Tools");
  EXPECT_EQ(list.entry_point, "EffectMain");
  EXPECT_EQ(list.match_name, "BKRV2");
  EXPECT_EQ(list.list_version_major, 2);
  EXPECT_EQ(list.list_version_minor, 0);
  EXPECT_EQ(list.interface_major, 13);
  EXPECT_EQ(list.interface_minor, 28);
  EXPECT_EQ(list.info_flags, 0u);
  EXPECT_EQ(list.reserved_info, 8u);
  EXPECT_EQ(minihost::VersionString(list.version), "1.8.0");
}

class PropertyListAndGlobalSetupTest : public ravelline_test::EffectHostTest {};

TEST_F(PropertyListAndGlobalSetupTest, FlagsAndVersionAreTheOnesGlobalSetupDeclares) {
  const minihost::PropertyList list = minihost::ParsePropertyList(ravelline::BuildPropertyList());
  host.appl_id = PF_APPL_ID_AFTER_EFFECTS;
  ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(list.out_flags, uint32_t(host.out_data().out_flags));
  EXPECT_EQ(list.out_flags2, uint32_t(host.out_data().out_flags2));
  EXPECT_EQ(list.version, host.out_data().my_version);
}

} // namespace
