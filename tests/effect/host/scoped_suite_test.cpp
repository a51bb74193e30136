/*
 * Tests ScopedSuite, which acquires a suite from the host when it is constructed and hands out the
 * host's own table for as long as the object lives. The first test checks the table pointer, the
 * acquisition count while the object lives, and that nothing is left outstanding after the block.
 * The failure test makes the world suite unavailable and expects an int throw of
 * A_Err_MISSING_SUITE. Only when an output record is supplied does the throw also add the
 * display-error flag and replace the message; without one, both stay as they were.
 */
#include "host/scoped_suite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "pf_suites.h"
#include "support/host_fixture.h"

namespace {

using minihost::SuiteKind;
using ravelline::ScopedSuite;

class ScopedSuiteTest : public ravelline_test::EffectHostTest {};

TEST_F(ScopedSuiteTest, HoldsTheSuiteForItsBlock) {
  {
    ScopedSuite<PF_ANSICallbacksSuite1> ansi(&host.in_data(), kPFANSISuite, kPFANSISuiteVersion1, &host.out_data());
    EXPECT_EQ(ansi.get(), host.FindSuite(kPFANSISuite, kPFANSISuiteVersion1));
    EXPECT_NE(ansi->sprintf, nullptr);
    // The suite counts as outstanding only inside the block, and the check at the end shows it was
    // released there.
    EXPECT_EQ(host.accounting().Outstanding(SuiteKind(kPFANSISuite, kPFANSISuiteVersion1)), 1);
  }
  EXPECT_EQ(host.SuitesOutstanding(), 0);
  EXPECT_EQ(host.SuiteAcquisitions(kPFANSISuite, kPFANSISuiteVersion1), 1);
}

class ScopedSuiteFailureTest : public ScopedSuiteTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ScopedSuiteFailureTest, ThrowsMissingSuiteAndTellsTheUserWhenItCan) {
  const bool give_out_data = GetParam();
  host.faults().MakeSuiteUnavailable(kPFWorldSuite, kPFWorldSuiteVersion2);
  // Preset flags and text let the test tell a flag added to out_flags from a flag that replaces
  // them, and an overwritten message from an untouched one.
  host.out_data().out_flags = PF_OutFlag_WIDE_TIME_INPUT;
  std::strcpy(host.out_data().return_msg, "earlier text");

  // Only int exceptions are caught, so any other exception type escapes and fails the test.
  std::optional<int> thrown;
  try {
    ScopedSuite<PF_WorldSuite2> world(&host.in_data(), kPFWorldSuite, kPFWorldSuiteVersion2,
                                      give_out_data ? &host.out_data() : nullptr);
  } catch (int code) {
    thrown = code;
  }

  EXPECT_EQ(thrown, A_Err_MISSING_SUITE);
  if (give_out_data) {
    EXPECT_EQ(host.out_data().out_flags, PF_OutFlag_WIDE_TIME_INPUT | PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_STREQ(host.out_data().return_msg, "Not able to acquire AEFX Suite.");
  } else {
    EXPECT_EQ(host.out_data().out_flags, PF_OutFlag_WIDE_TIME_INPUT);
    EXPECT_STREQ(host.out_data().return_msg, "earlier text");
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutOutData, ScopedSuiteFailureTest, ::testing::Bool());

} // namespace
