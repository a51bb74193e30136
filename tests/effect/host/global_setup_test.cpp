/*
 * Checks what global set-up declares for each host id: the module version, output flags and second
 * flags. It also checks that no global, sequence or frame data is kept and no parameters are
 * counted. After Effects and an unknown id get the same output flags; Premiere Pro gets a
 * different set.
 */
#include <gtest/gtest.h>

#include "support/host_fixture.h"

namespace {

using ravelline_test::EffectHostTest;

struct HostCase {
  const char* host_name;
  A_long appl_id;
  PF_OutFlags out_flags;
};
// Names each instantiated case by its host in test output.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.host_name; }

class GlobalSetupTest : public EffectHostTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(GlobalSetupTest, DeclaresVersionAndFlagsForTheHost) {
  SCOPED_TRACE(GetParam().host_name);
  // The host id is set before global set-up, because the output flags declared depend on it.
  host.appl_id = GetParam().appl_id;
  ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);

  const PF_OutData& out = host.out_data();
  EXPECT_EQ(out.my_version, 0x000C0001u);
  EXPECT_EQ(out.out_flags, GetParam().out_flags);
  EXPECT_EQ(out.out_flags2, 0x09000008);
  // Global set-up keeps no data of its own with the host.
  EXPECT_EQ(out.global_data, nullptr);
  EXPECT_EQ(out.sequence_data, nullptr);
  EXPECT_EQ(out.frame_data, nullptr);
  EXPECT_EQ(out.num_params, 0);
}

// The unknown id 0x58585858 gets the After Effects flags, so any host other than Premiere Pro is
// treated as After Effects.
INSTANTIATE_TEST_SUITE_P(Hosts, GlobalSetupTest,
                         ::testing::Values(HostCase{"After Effects", PF_APPL_ID_AFTER_EFFECTS, 0x04000006},
                                           HostCase{"Premiere Pro, where the effect is obsolete", PF_APPL_ID_PREMIERE,
                                                    0x00200000},
                                           HostCase{"an unknown host", 0x58585858, 0x04000006}));

} // namespace
