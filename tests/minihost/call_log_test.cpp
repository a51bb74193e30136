/*
 * Tests the host's call log. Record appends a name only while logging is enabled, Entries returns
 * the names in call order, Count tallies one name, and EntriesWithoutSuites drops the AcquireSuite
 * and ReleaseSuite entries. The last test drives a real Host through its basic suite and the ANSI
 * suite's sprintf, showing that calls made from the module side land in the same log.
 */
#include "minihost/call_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minihost/host.h"

namespace {

using Calls = std::vector<std::string>;

TEST(CallLogTest, RecordsNothingUntilEnabled) {
  minihost::CallLog log;
  EXPECT_FALSE(log.enabled());
  log.Record("sprintf");
  EXPECT_TRUE(log.Entries().empty());
}

TEST(CallLogTest, RecordsCallsInOrderWhileEnabled) {
  minihost::CallLog log;
  log.Enable(true);
  log.Record("AcquireSuite");
  log.Record("sprintf");
  log.Record("ReleaseSuite");
  log.Enable(false);
  // Recorded after logging was switched off, so it is missing from the entries checked below.
  log.Record("fill");
  EXPECT_EQ(log.Entries(), (Calls{"AcquireSuite", "sprintf", "ReleaseSuite"}));
  log.Clear();
  EXPECT_TRUE(log.Entries().empty());
}

TEST(CallLogTest, CountsACallAndListsTheCallsWithoutSuites) {
  minihost::CallLog log;
  log.Enable(true);
  for (const char* call : {"AcquireSuite", "fill", "sprintf", "fill", "ReleaseSuite"}) log.Record(call);
  EXPECT_EQ(log.Count("fill"), 2);
  EXPECT_EQ(log.Count("AcquireSuite"), 1);
  EXPECT_EQ(log.Count("iterate"), 0);
  // Both suite calls are gone, while the duplicate fill entries stay in their order.
  EXPECT_EQ(log.EntriesWithoutSuites(), (Calls{"fill", "sprintf", "fill"}));
}

// Every call a module makes goes through Host::Enter, which logs it.
TEST(CallLogTest, HostLogsTheModulesCallsThroughEnter) {
  minihost::Host host;
  minihost::HostScope scope(host);
  host.call_log().Enable(true);
  const void* suite = nullptr;
  ASSERT_EQ(host.basic_suite()->AcquireSuite(kPFANSISuite, 1, &suite), A_Err_NONE);
  // One byte more than PF_MAX_EFFECT_MSG_LEN, so a message of the maximum length still has room
  // for its terminator.
  char text[PF_MAX_EFFECT_MSG_LEN + 1];
  static_cast<const PF_ANSICallbacksSuite1*>(suite)->sprintf(text, "%d", 7);
  host.basic_suite()->ReleaseSuite(kPFANSISuite, 1);
  EXPECT_EQ(host.call_log().Entries(), (Calls{"AcquireSuite", "sprintf", "ReleaseSuite"}));
  EXPECT_STREQ(text, "7");
  // The ReleaseSuite call pairs with the AcquireSuite call, so the host's ledger ends with nothing
  // outstanding.
  EXPECT_TRUE(host.accounting().Balanced());
}

} // namespace
