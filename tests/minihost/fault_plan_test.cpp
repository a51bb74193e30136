/*
 * Tests the fault plan that tells the host how a named call should misbehave. FailCall and
 * NullHandle set a rule for one call name and its nth use, where 0 means every use. OnCall counts
 * the uses and returns a CallFault, whose code and null_handle say what to do; active() is true
 * for either kind. Setting a new rule for a name restarts its count, MakeSuiteUnavailable marks
 * one suite name and version pair, and Clear drops every rule and mark. The last two tests show
 * the host's basic suite applying the plan to AcquireSuite.
 */
#include "minihost/fault_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "minihost/host.h"

namespace {

using minihost::CallFault;
using minihost::FaultPlan;

// One parameterised case: the nth value given to the rule and, use by use, whether OnCall should
// report the failure.
struct NthCase {
  int nth;
  std::vector<bool> fails; // for uses 1, 2, ...
};
void PrintTo(const NthCase& c, std::ostream* os) { *os << "nth " << c.nth; }

class FaultPlanNthTest : public ::testing::TestWithParam<NthCase> {};

TEST_P(FaultPlanNthTest, FailsOnlyTheChosenUse) {
  FaultPlan plan;
  plan.FailCall("AEGP_GetLayerFlags", A_Err_GENERIC, GetParam().nth);
  for (size_t use = 0; use < GetParam().fails.size(); ++use) {
    SCOPED_TRACE("use " + std::to_string(use + 1));
    const CallFault fault = plan.OnCall("AEGP_GetLayerFlags");
    // Only the chosen use carries the rule's code; every other use reports success. A FailCall
    // rule never asks for a null handle.
    EXPECT_EQ(fault.code, GetParam().fails[use] ? A_Err_GENERIC : A_Err_NONE);
    EXPECT_EQ(fault.active(), GetParam().fails[use]);
    EXPECT_FALSE(fault.null_handle);
  }
}

INSTANTIATE_TEST_SUITE_P(Uses, FaultPlanNthTest,
                         ::testing::Values(NthCase{1, {true, false, false}}, NthCase{3, {false, false, true, false}},
                                           NthCase{0, {true, true, true, true}}));

TEST(FaultPlanTest, OtherCallsAreUnaffected) {
  FaultPlan plan;
  plan.FailCall("add_param", PF_Err_OUT_OF_MEMORY, 0);
  EXPECT_FALSE(plan.OnCall("sprintf").active());
  // A rule for one name leaves calls of other names succeeding, and nth 0 fails add_param on its
  // first use already.
  EXPECT_EQ(plan.OnCall("add_param").code, PF_Err_OUT_OF_MEMORY);
}

TEST(FaultPlanTest, NullHandleSucceedsWithoutAHandle) {
  FaultPlan plan;
  plan.NullHandle("AEGP_GetNewStreamValue", 2);
  // Use 1 of an nth-2 rule passes untouched.
  EXPECT_FALSE(plan.OnCall("AEGP_GetNewStreamValue").active());
  const CallFault second = plan.OnCall("AEGP_GetNewStreamValue");
  EXPECT_TRUE(second.null_handle);
  EXPECT_EQ(second.code, A_Err_NONE);
  // A null handle counts as an active fault even though its code is success.
  EXPECT_TRUE(second.active());
}

TEST(FaultPlanTest, ANewRuleCountsUsesAfresh) {
  FaultPlan plan;
  plan.FailCall("fill", A_Err_GENERIC, 2);
  plan.OnCall("fill");
  plan.FailCall("fill", A_Err_PARAMETER, 2);
  // The first rule had seen one use. The new rule starts again from zero, so this call is its use
  // 1 and the failure falls on the next call.
  EXPECT_FALSE(plan.OnCall("fill").active());
  EXPECT_EQ(plan.OnCall("fill").code, A_Err_PARAMETER);
}

TEST(FaultPlanTest, SuitesAreUnavailableByNameAndVersion) {
  FaultPlan plan;
  plan.MakeSuiteUnavailable("AEGP Layer Suite", 13);
  EXPECT_TRUE(plan.SuiteUnavailable("AEGP Layer Suite", 13));
  // Suites are matched by both name and version: another version, or another name with the same
  // version, stays available.
  EXPECT_FALSE(plan.SuiteUnavailable("AEGP Layer Suite", 14));
  EXPECT_FALSE(plan.SuiteUnavailable("AEGP Comp Suite", 13));
  plan.FailCall("fill", A_Err_GENERIC, 0);
  plan.Clear();
  EXPECT_FALSE(plan.SuiteUnavailable("AEGP Layer Suite", 13));
  EXPECT_FALSE(plan.OnCall("fill").active());
}

// The host's basic suite honours the plan: a missing pair, a failed call, a
// call that succeeds without a suite.
TEST(FaultPlanTest, HostsBasicSuiteHonoursThePlan) {
  minihost::Host host;
  minihost::HostScope scope(host);
  SPBasicSuite* basic = host.basic_suite();
  // Starts non-null, so each nullptr expectation below proves that AcquireSuite wrote the
  // out-pointer.
  const void* suite = &host;

  host.faults().MakeSuiteUnavailable(kPFANSISuite, 1);
  EXPECT_EQ(basic->AcquireSuite(kPFANSISuite, 1, &suite), A_Err_MISSING_SUITE);
  EXPECT_EQ(suite, nullptr);
  host.faults().Clear();

  host.faults().FailCall("AcquireSuite", A_Err_ALLOC, 1);
  // The planned code replaces the suite on use 1 of the AcquireSuite rule.
  EXPECT_EQ(basic->AcquireSuite(kPFANSISuite, 1, &suite), A_Err_ALLOC);
  EXPECT_EQ(suite, nullptr);

  host.faults().NullHandle("AcquireSuite", 1);
  EXPECT_EQ(basic->AcquireSuite(kPFANSISuite, 1, &suite), A_Err_NONE);
  EXPECT_EQ(suite, nullptr);

  // None of the refused or null-handle calls above counts as an acquisition.
  EXPECT_EQ(host.SuiteAcquisitions(kPFANSISuite, 1), 0);
  EXPECT_EQ(basic->AcquireSuite(kPFANSISuite, 1, &suite), A_Err_NONE);
  EXPECT_EQ(suite, host.FindSuite(kPFANSISuite, 1));
  EXPECT_EQ(basic->ReleaseSuite(kPFANSISuite, 1), A_Err_NONE);
  // Only the single real acquisition was made, and it was released, so the ledger balances.
  EXPECT_TRUE(host.accounting().Balanced());
}

TEST(FaultPlanTest, HostRefusesAPairItDoesNotServe) {
  minihost::Host host;
  minihost::HostScope scope(host);
  const void* suite = &host;
  // A name the host does not serve is refused the same way as one the plan removes, and nothing is
  // left open in the ledger.
  EXPECT_EQ(host.basic_suite()->AcquireSuite("No Such Suite", 1, &suite), A_Err_MISSING_SUITE);
  EXPECT_EQ(suite, nullptr);
  EXPECT_TRUE(host.accounting().Balanced());
}

} // namespace
