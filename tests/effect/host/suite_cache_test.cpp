/*
 * Tests HostSuiteCache, which acquires each suite the first time it is asked for and returns the
 * cached pointer on later requests. Each suite name and version has its own slot. When the cache
 * is destroyed, it releases what it acquired. A cache that is never asked for anything makes no
 * host calls. A null basic suite, or a host that refuses a suite by returning an error or a null
 * table, is reported as an int throw of PF_Err_BAD_CALLBACK_PARAM. A refused slot stays empty so
 * that a later request tries again, and suites acquired before the refusal are still released. A
 * failing ReleaseSuite does not stop the remaining releases.
 */
#include "host/suite_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/host_fixture.h"

namespace {

using minihost::SuiteKind;
using ravelline::HostSuiteCache;

// Returns the code of an int exception, or nullopt if the operation returns normally; exceptions
// of any other type propagate and fail the test.
std::optional<int> ThrownCode(const std::function<void()>& operation) {
  try {
    operation();
  } catch (int code) {
    return code;
  }
  return std::nullopt;
}

class HostSuiteCacheTest : public ravelline_test::EffectHostTest {
 protected:
  void SetUp() override {
    EffectHostTest::SetUp();
    // The layer suites this test asks for, whatever else the host serves in them.
    host.SuiteTable<AEGP_LayerSuite13>(kAEGPLayerSuite, 13);
    host.SuiteTable<AEGP_LayerSuite14>(kAEGPLayerSuite, 14);
    // The log is enabled only after the base set-up, so the entries come from the test's own
    // calls.
    host.call_log().Enable(true);
  }
  long Outstanding(const char* name, A_long version) { return host.accounting().Outstanding(SuiteKind(name, version)); }
};

TEST_F(HostSuiteCacheTest, AnOperationThatAsksForNoSuiteAcquiresNothing) {
  { HostSuiteCache suites(host.basic_suite()); }
  // An empty log means construction and destruction alone neither acquire nor release anything.
  EXPECT_TRUE(host.call_log().Entries().empty());
}

TEST_F(HostSuiteCacheTest, AskingTwiceAcquiresOnceAndReleasesOnce) {
  {
    HostSuiteCache suites(host.basic_suite());
    const PF_ANSICallbacksSuite1* first = suites.ANSISuite1();
    const PF_ANSICallbacksSuite1* second = suites.ANSISuite1();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, host.FindSuite(kPFANSISuite, kPFANSISuiteVersion1));
    EXPECT_EQ(Outstanding(kPFANSISuite, 1), 1);
  }
  EXPECT_EQ(host.SuiteAcquisitions(kPFANSISuite, 1), 1);
  // The second ANSISuite1 call is served from the cache, so the host sees exactly one acquire and,
  // at the end of the block, one release.
  EXPECT_EQ(host.call_log().Entries(), (std::vector<std::string>{"AcquireSuite", "ReleaseSuite"}));
}

TEST_F(HostSuiteCacheTest, EachVersionOfASuiteIsItsOwnSlot) {
  {
    HostSuiteCache suites(host.basic_suite());
    const void* layer13 = suites.LayerSuite13();
    const void* layer14 = suites.LayerSuite14();
    // Versions 13 and 14 are cached separately, so asking for one never returns the other's table.
    EXPECT_NE(layer13, layer14);
    EXPECT_EQ(layer13, host.FindSuite(kAEGPLayerSuite, 13));
    EXPECT_EQ(layer14, host.FindSuite(kAEGPLayerSuite, 14));
    EXPECT_EQ(Outstanding(kAEGPLayerSuite, 13), 1);
    EXPECT_EQ(Outstanding(kAEGPLayerSuite, 14), 1);
  }
  EXPECT_EQ(host.SuiteAcquisitions(kAEGPLayerSuite, 13), 1);
  EXPECT_EQ(host.SuiteAcquisitions(kAEGPLayerSuite, 14), 1);
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

TEST_F(HostSuiteCacheTest, NullBasicSuiteThrowsBadCallbackParam) {
  EXPECT_EQ(ThrownCode([] { HostSuiteCache suites(nullptr); }), PF_Err_BAD_CALLBACK_PARAM);
}

// The two ways the host can refuse a suite: an error, or success without a table.
struct Refusal {
  const char* what;
  // The plan is applied partway through an operation, so only the calls made after it are refused.
  std::function<void(minihost::FaultPlan&)> plan;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class HostSuiteCacheRefusalTest : public HostSuiteCacheTest, public ::testing::WithParamInterface<Refusal> {};

// The fault is planned after ANSI and layer 14 have been acquired, so only the layer 13 request is
// refused. The throw unwinds the cache, and the outstanding count of zero shows that the two
// earlier suites were still released.
TEST_P(HostSuiteCacheRefusalTest, ThrowsAndReleasesEverySuiteAcquiredBefore) {
  SCOPED_TRACE(GetParam().what);
  const auto operation = [&] {
    HostSuiteCache suites(host.basic_suite());
    suites.ANSISuite1();
    suites.LayerSuite14();
    GetParam().plan(host.faults());
    suites.LayerSuite13();
  };
  EXPECT_EQ(ThrownCode(operation), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.SuiteAcquisitions(kPFANSISuite, 1), 1);
  EXPECT_EQ(host.SuiteAcquisitions(kAEGPLayerSuite, 14), 1);
  // A refused request records no acquisition, so nothing for layer 13 is released either.
  EXPECT_EQ(host.SuiteAcquisitions(kAEGPLayerSuite, 13), 0);
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

TEST_P(HostSuiteCacheRefusalTest, StoresNothingSoALaterAskTriesAgain) {
  HostSuiteCache suites(host.basic_suite());
  GetParam().plan(host.faults());
  EXPECT_EQ(ThrownCode([&] { suites.LayerSuite13(); }), PF_Err_BAD_CALLBACK_PARAM);
  // Once the faults are cleared, the same cache acquires layer 13 on the next request. One
  // acquisition in total shows the refused attempt left nothing cached.
  host.faults().Clear();
  EXPECT_EQ(suites.LayerSuite13(), host.FindSuite(kAEGPLayerSuite, 13));
  EXPECT_EQ(host.SuiteAcquisitions(kAEGPLayerSuite, 13), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, HostSuiteCacheRefusalTest,
    ::testing::Values(
        Refusal{"suite unavailable", [](minihost::FaultPlan& f) { f.MakeSuiteUnavailable(kAEGPLayerSuite, 13); }},
        Refusal{"acquisition fails", [](minihost::FaultPlan& f) { f.FailCall("AcquireSuite", A_Err_GENERIC, 0); }},
        Refusal{"null suite, no error", [](minihost::FaultPlan& f) { f.NullHandle("AcquireSuite", 0); }}));

// A host whose ReleaseSuite always fails: the cache ignores it.
int releases = 0;
const PF_ANSICallbacksSuite1 kStaticAnsiSuite{};
// Hands out the same static table for any name and version, so every request on this host returns
// one address.
SPErr AcquireStatic(const char*, A_long, const void** suite) {
  *suite = &kStaticAnsiSuite;
  return 0;
}
SPErr ReleaseFailing(const char*, A_long) {
  ++releases;
  return A_Err_GENERIC;
}

TEST(HostSuiteCacheReleaseTest, AFailedReleaseIsIgnored) {
  SPBasicSuite basic{};
  basic.AcquireSuite = &AcquireStatic;
  basic.ReleaseSuite = &ReleaseFailing;
  releases = 0;
  {
    HostSuiteCache suites(&basic);
    EXPECT_EQ(suites.ANSISuite1(), &kStaticAnsiSuite);
    // LayerSuite11 gets the ANSI table too, because AcquireStatic ignores the name; this is enough
    // to give the cache a second suite to release.
    EXPECT_EQ(suites.LayerSuite11(), static_cast<const void*>(&kStaticAnsiSuite));
  }
  EXPECT_EQ(releases, 2); // both released, the first failure stopped nothing
}

} // namespace
