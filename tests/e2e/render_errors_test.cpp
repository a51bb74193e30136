// Every host call of a render failing in turn: the render returns the host's
// code (or 0 where a missing handle is not an error), never crashes, gives
// every suite and handle back, and keeps the units it composited before.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/render_module_support.h"

namespace ravelline_e2e {
namespace {

constexpr A_Err kInjected = 77;                  // a code no host call returns by itself
constexpr PF_Err kSuiteCacheMissing = 516;       // PF_Err_BAD_CALLBACK_PARAM, from the suite cache
constexpr PF_Err kScopedSuiteMissing = 13;       // A_Err_MISSING_SUITE, from a scoped suite
constexpr PF_Err kCanvasCopyRefused = 512;       // PF_Err_INTERNAL_STRUCT_DAMAGED
constexpr A_Err kNoSuchHandle = A_Err_PARAMETER; // the host's answer to a null handle
constexpr int kAllUnits = -2;                    // in Expected::kept

// One use of a host call in a clean render: its name, which use of that name
// it is (from 1), and the call after it.
struct CallUse {
  std::string call;
  int nth = 0;
  std::string next;
};

std::vector<CallUse> CallUses(const std::vector<std::string>& log) {
  std::map<std::string, int> uses;
  std::vector<CallUse> out;
  for (size_t i = 0; i < log.size(); ++i) {
    out.push_back(CallUse{log[i], ++uses[log[i]], i + 1 < log.size() ? log[i + 1] : ""});
  }
  return out;
}

// What a render in which one use fails must give.
struct Expected {
  PF_Err err = PF_Err_NONE;
  int kept = -1;                // units kept; -1: any leading run; kAllUnits: the clean frame
  std::string outstanding = ""; // the host's report of what was not given back
};

// "PF World Suite" 2 is held by a scoped suite from the allocation of the
// stroke's temporary world to its disposal: a missing one stops the render
// with 13 before the world exists.
Expected ExpectedForSuite(const CallUse& use) {
  if (use.next == "PF_NewWorld") return {kScopedSuiteMissing};
  return {kSuiteCacheMissing};
}

Expected ExpectedForFailure(const CallUse& use) {
  if (use.call == "AcquireSuite") return ExpectedForSuite(use);
  // Nobody can report a failed suite release or the stroke world's release.
  if (use.call == "ReleaseSuite" || use.call == "PF_DisposeWorld") return {PF_Err_NONE, kAllUnits};
  // A unit world that fails stops the render after the units before it.
  if (use.call == "AEGP_New") return {kInjected, use.nth - 1};
  return {kInjected};
}

Expected ExpectedForNullHandle(const CallUse& use) {
  if (use.call == "AcquireSuite") return ExpectedForSuite(use);
  // A unit world the host does not make stops the render without an error.
  if (use.call == "AEGP_New") return {PF_Err_NONE, use.nth - 1};
  // Without the effect reference or its streams nothing is sampled or drawn.
  if (use.call == "AEGP_GetNewEffectForEffect" || use.call == "AEGP_GetNewEffectStreamByIndex") return {PF_Err_NONE, 0};
  // The stroke world's copy refuses the empty world.
  if (use.call == "PF_NewWorld") return {kCanvasCopyRefused};
  // The render's own layer (its first use; the motion-blur query takes a
  // missing layer as "no motion blur") and the text outlines: the host
  // refuses the null handle in the call that follows.
  if ((use.call == "AEGP_GetEffectLayer" && use.nth == 1) || use.call == "AEGP_GetNewTextOutlines") {
    return {kNoSuchHandle, 0};
  }
  // Every other call hands out no handle, or a missing one means "none".
  return {PF_Err_NONE, kAllUnits};
}

// The parameters and switches of the render under test, so that every
// optional step (blur, hue, stroke, guides, the motion-blur walk) is reached.
struct RenderSetup {
  const char* name;
  std::vector<std::pair<PF_ParamIndex, double>> values;
  bool motion_blur = false;
  std::vector<std::string> reached = {}; // calls only this setup makes
};

void PrintTo(const RenderSetup& setup, std::ostream* os) { *os << setup.name; }

class RenderErrorsTest : public RenderModuleTest, public ::testing::WithParamInterface<RenderSetup> {
 protected:
  void SetUp() override {
    RenderModuleTest::SetUp();
    for (const auto& [index, value] : GetParam().values) ASSERT_EQ(host.SetParam(index, {value}), PF_Err_NONE);
    host.project().comp.motion_blur = GetParam().motion_blur;
    host.project().layer().motion_blur = GetParam().motion_blur;
    host.call_log().Clear();
    host.call_log().Enable(true);
    const minihost::FrameResult clean = Render();
    host.call_log().Enable(false);
    ASSERT_EQ(clean.err, PF_Err_NONE);
    width_ = clean.layer_output->width();
    clean_ = PixelsOf(*clean.layer_output);
    units_ = int(CoveredColumnRuns(clean_, width_, Backdrop(clean_)).size());
    ASSERT_EQ(units_, 3) << "three units, apart from each other";
    uses_ = CallUses(host.call_log().Entries());
    ASSERT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
  }

  // Renders with the fault plan as set, then clears it; the units kept.
  struct Outcome {
    PF_Err err = PF_Err_NONE;
    int kept = -1; // -1: the output is not a leading run of the clean units
    std::string outstanding;
  };
  Outcome RenderFaulted() {
    Outcome outcome;
    const minihost::FrameResult frame = Render();
    host.faults().Clear();
    outcome.err = frame.err;
    outcome.kept = KeptPrefix(PixelsOf(*frame.layer_output), clean_, width_);
    outcome.outstanding = host.accounting().Summary();
    host.accounting().Reset(); // the next case starts even
    return outcome;
  }

  void Check(const CallUse& use, const Outcome& outcome, const Expected& expected) {
    SCOPED_TRACE(use.call + " #" + std::to_string(use.nth));
    EXPECT_EQ(outcome.err, expected.err);
    EXPECT_EQ(outcome.outstanding, expected.outstanding);
    EXPECT_GE(outcome.kept, 0) << "units composited before stay, nothing else is drawn";
    if (expected.kept != -1) {
      EXPECT_EQ(outcome.kept, expected.kept == kAllUnits ? units_ : expected.kept);
    }
  }

  A_long width_ = 0;
  Pixels clean_;
  int units_ = 0;
  std::vector<CallUse> uses_;
};

TEST_P(RenderErrorsTest, EveryFailingCallEndsTheRenderWithItsCode) {
  std::set<std::string> calls;
  for (const CallUse& use : uses_) {
    calls.insert(use.call);
    host.faults().FailCall(use.call, kInjected, use.nth);
    Check(use, RenderFaulted(), ExpectedForFailure(use));
  }
  // The sweep reaches every part of the render.
  for (const char* call : {"fill",
                           "AEGP_GetEffectLayer",
                           "AEGP_GetLayerObjectType",
                           "AEGP_ConvertLayerToCompTime",
                           "AEGP_GetLayerToWorldXform",
                           "AEGP_MatrixDecompose4",
                           "AEGP_GetLayerStreamValue",
                           "AEGP_GetNewTextOutlines",
                           "PF_PathVertexInfo",
                           "AEGP_GetNewEffectForEffect",
                           "AEGP_GetNewEffectStreamByIndex",
                           "AEGP_GetNewStreamValue",
                           "AEGP_DisposeStreamValue",
                           "AEGP_DisposeStream",
                           "AEGP_DisposeEffect",
                           "AEGP_New",
                           "AEGP_FillOutPFEffectWorld",
                           "iterate",
                           "AEGP_IterateGeneric",
                           "transform_world",
                           "AEGP_Dispose"}) {
    EXPECT_EQ(calls.count(call), 1u) << call;
  }
  for (const std::string& call : GetParam().reached) EXPECT_EQ(calls.count(call), 1u) << call;
}

TEST_P(RenderErrorsTest, EveryMissingHandleIsHandled) {
  for (const CallUse& use : uses_) {
    host.faults().NullHandle(use.call, use.nth);
    Check(use, RenderFaulted(), ExpectedForNullHandle(use));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Setups, RenderErrorsTest,
    ::testing::Values(RenderSetup{"Plain", {}},
                      RenderSetup{"Styled",
                                  {{kBlur, 3}, {kStrokeWidth, 2}, {kHueEnable, 1}, {kHueShift, 40}},
                                  false,
                                  {"AEGP_FastBlur", "PF_NewWorld", "transfer_rect", "PF_DisposeWorld",
                                   "PF_GetFloatingPointColorFromColorDef"}},
                      RenderSetup{"Guides", {{kShowGuide, 1}, {kShowRangeGuide, 1}}},
                      RenderSetup{
                          "MotionBlur", {{kDelayFrames, 2}}, true, {"AEGP_GetLayerFlags", "AEGP_GetCompFlags"}}),
    [](const ::testing::TestParamInfo<RenderSetup>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ravelline_e2e
