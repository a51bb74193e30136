// A stand-in host for tests of the effect's internals: the effect library is
// linked into the test, so the host is given its entry points directly, and
// the test's thread is the host's current command thread for direct calls.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "minihost/host.h"
#include "support/linked_effect.h"

namespace ravelline_test {

// Fixture: a host with the linked effect attached, global set-up and parameter
// set-up done, and a check after every test that nothing is outstanding.
class EffectHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.AttachModule(LinkedModule());
    ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.ParamsSetup(), PF_Err_NONE);
    host.PrepareCommandRecords();
  }
  void TearDown() override { EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary(); }

  minihost::Host host;
  minihost::HostScope scope{host}; // direct calls into effect code are served by `host`
};

} // namespace ravelline_test
