/*
 * Checks the per-kind handle ledger. Opened raises a kind's outstanding count and its lifetime
 * total. Closed lowers the count, or, when the count is already zero, records a violation and
 * returns false. Balanced needs both nothing outstanding and no violations. OutstandingReport and
 * Summary give kinds in name order as "kind: n", and Summary adds violations after them. Reset
 * clears counts, totals and violations together.
 */
#include "minihost/accounting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using minihost::Accounting;

TEST(AccountingTest, BalancesWhenEveryHandleIsGivenBack) {
  Accounting accounting;
  accounting.Opened("world");
  accounting.Opened("world");
  accounting.Opened("stream");
  EXPECT_FALSE(accounting.Balanced());
  EXPECT_EQ(accounting.Outstanding("world"), 2);
  // Kinds are reported in name order, not opening order: stream was opened after world but comes
  // first.
  EXPECT_EQ(accounting.OutstandingReport(), (std::vector<std::string>{"stream: 1", "world: 2"}));

  EXPECT_TRUE(accounting.Closed("world"));
  EXPECT_TRUE(accounting.Closed("stream"));
  EXPECT_TRUE(accounting.Closed("world"));
  EXPECT_TRUE(accounting.Balanced());
  EXPECT_TRUE(accounting.OutstandingReport().empty());
  // Totals keep counting what was ever given out.
  EXPECT_EQ(accounting.TotalOpened("world"), 2);
  EXPECT_EQ(accounting.TotalOpened("stream"), 1);
  EXPECT_EQ(accounting.TotalOpened("receipt"), 0);
}

TEST(AccountingTest, ReleasingWhatWasNotOpenIsAViolation) {
  Accounting accounting;
  accounting.Opened("receipt");
  EXPECT_TRUE(accounting.Closed("receipt"));
  EXPECT_FALSE(accounting.Closed("receipt"));  // released twice
  EXPECT_FALSE(accounting.Closed("outlines")); // never given out
  EXPECT_EQ(accounting.violations().size(), 2u);
  EXPECT_EQ(accounting.Outstanding("receipt"), 0); // the balance does not go negative
  EXPECT_TRUE(accounting.OutstandingReport().empty());
  // Nothing is outstanding here, yet Balanced stays false because the two recorded violations
  // still count against it.
  EXPECT_FALSE(accounting.Balanced());
}

TEST(AccountingTest, ResetForgetsBalancesTotalsAndViolations) {
  Accounting accounting;
  accounting.Opened("world");
  accounting.Violation("dispose of an unknown world handle");
  accounting.Reset();
  EXPECT_TRUE(accounting.Balanced());
  EXPECT_EQ(accounting.TotalOpened("world"), 0);
  EXPECT_TRUE(accounting.violations().empty());
}

TEST(AccountingTest, SummaryNamesWhatIsOutstandingThenEveryViolation) {
  Accounting accounting;
  // With nothing open and no violations the summary is the empty string.
  EXPECT_EQ(accounting.Summary(), "");
  accounting.Opened("world");
  accounting.Opened("stream");
  accounting.Violation("dispose of an unknown world handle");
  // Outstanding kinds come first, then each violation, all joined by "; ".
  EXPECT_EQ(accounting.Summary(), "stream: 1; world: 1; dispose of an unknown world handle");
  accounting.Closed("stream");
  accounting.Closed("world");
  EXPECT_EQ(accounting.Summary(), "dispose of an unknown world handle");
}

} // namespace
