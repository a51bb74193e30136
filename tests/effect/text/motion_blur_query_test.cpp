// IsMotionBlurActive through the stand-in host: the layer's and the
// composition's switches, a missing layer or composition, and each call
// failing.
#include "text/motion_blur_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_fixture.h"

namespace ravelline_test {
namespace {

// An error code injected into a host call, so tests can see it returned unchanged.
constexpr A_Err kFault = 9;

class MotionBlurQueryTest : public EffectHostTest {
 protected:
  // Sets the motion-blur switches of the effect's layer and of its composition in the host
  // project.
  void Switches(bool layer, bool comp) {
    host.project().layer().motion_blur = layer;
    host.project().comp.motion_blur = comp;
  }
};

TEST_F(MotionBlurQueryTest, ActiveOnlyWhenLayerAndCompositionBothUseIt) {
  struct Case {
    bool layer, comp, active;
  };
  // Motion blur counts as active only when both switches are on; each pair is traced on failure.
  for (const Case c :
       {Case{false, false, false}, Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
    SCOPED_TRACE(std::to_string(c.layer) + " " + std::to_string(c.comp));
    Switches(c.layer, c.comp);
    bool active = false;
    EXPECT_EQ(ravelline::IsMotionBlurActive(&host.in_data(), active), PF_Err_NONE);
    EXPECT_EQ(active, c.active);
  }
}

TEST_F(MotionBlurQueryTest, NeverClearsTheCallersFlag) {
  // With both switches off, a flag passed in as true comes back true, so callers must clear it
  // themselves.
  Switches(false, false);
  bool active = true;
  EXPECT_EQ(ravelline::IsMotionBlurActive(&host.in_data(), active), PF_Err_NONE);
  EXPECT_TRUE(active);
}

TEST_F(MotionBlurQueryTest, WithoutALayerOrACompositionTheQueryEndsAtOnce) {
  Switches(true, true);
  struct Case {
    const char* null_call;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"AEGP_GetEffectLayer", {"AEGP_GetEffectLayer"}},
      {"AEGP_GetLayerParentComp", {"AEGP_GetEffectLayer", "AEGP_GetLayerParentComp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.null_call);
    host.faults().Clear();
    // A null handle from one call ends the query right after that call, with no error and the flag
    // still false; the log, without suite calls, shows nothing after it.
    host.faults().NullHandle(c.null_call);
    host.call_log().Clear();
    host.call_log().Enable(true);
    bool active = false;
    EXPECT_EQ(ravelline::IsMotionBlurActive(&host.in_data(), active), PF_Err_NONE);
    EXPECT_FALSE(active);
    EXPECT_EQ(host.call_log().EntriesWithoutSuites(), c.calls);
  }
}

TEST_F(MotionBlurQueryTest, EachFailingCallIsTheResultAndSkipsTheCallsAfterIt) {
  Switches(true, true);
  const std::vector<std::string> order = {"AEGP_GetEffectLayer", "AEGP_GetLayerParentComp", "AEGP_GetLayerFlags",
                                          "AEGP_GetCompFlags"};
  for (size_t failing = 0; failing < order.size(); ++failing) {
    SCOPED_TRACE(order[failing]);
    host.faults().Clear();
    // Failing the n-th call in the order makes the query return that error, log only the calls up
    // to and including it, and still release every suite it acquired.
    host.faults().FailCall(order[failing], kFault);
    host.call_log().Clear();
    host.call_log().Enable(true);
    bool active = false;
    EXPECT_EQ(ravelline::IsMotionBlurActive(&host.in_data(), active), kFault);
    EXPECT_FALSE(active);
    EXPECT_EQ(host.call_log().EntriesWithoutSuites(),
              std::vector<std::string>(order.begin(), order.begin() + std::ptrdiff_t(failing) + 1));
    EXPECT_EQ(host.SuitesOutstanding(), 0);
  }
}

TEST_F(MotionBlurQueryTest, AMissingSuiteRaises516) {
  const std::pair<const char*, A_long> suites[] = {
      {kAEGPPFInterfaceSuite, 1}, {kAEGPLayerSuite, 14}, {kAEGPCompSuite, 21}};
  Switches(true, true);
  for (const auto& [name, version] : suites) {
    SCOPED_TRACE(name);
    host.faults().Clear();
    // An unavailable suite at the given version is reported by throwing PF_Err_BAD_CALLBACK_PARAM
    // as an int rather than returning it, and no suite is left acquired afterwards.
    host.faults().MakeSuiteUnavailable(name, version);
    bool active = false;
    int thrown = 0;
    try {
      ravelline::IsMotionBlurActive(&host.in_data(), active);
    } catch (int code) {
      thrown = code;
    }
    EXPECT_EQ(thrown, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.SuitesOutstanding(), 0);
  }
}

} // namespace
} // namespace ravelline_test
