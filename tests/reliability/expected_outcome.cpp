#include "expected_outcome.h"

#include "pf_suites.h"

namespace ravelline_reliability {
namespace {

bool IsRender(CommandKind command) { return command == CommandKind::kRender; }

// ---- failures of release calls. The first error wins, so a failed release
// is the result when nothing failed before; the host takes the handle back
// all the same (a module can do nothing about a release that fails).
struct ReleaseRow {
  const char* call;
  bool reported; // false: the releasing code has no result to report it in
};

constexpr ReleaseRow kReleases[] = {
    {"AEGP_DisposeEffect", true},
    {"AEGP_DisposeStream", true},
    {"AEGP_DisposeStreamValue", true},
    {"AEGP_CheckinFrame", true},
    {"AEGP_Dispose", true}, // render options in the fill-colour detection, unit worlds in a render
    {"AEGP_DisposeTextOutlines", true},
    // The stroke's temporary world is given back by its wrapper's
    // destruction, which reports nothing.
    {"PF_DisposeWorld", false},
};

// ---- failures that are not errors: their result is not looked at.
constexpr const char* kIgnoredFailures[] = {
    "ReleaseSuite", // a suite release that fails is ignored
    "sprintf",      // the about text is written and the command succeeds
};

// ---- null handles handed out without an error.
enum class Scope { kOutsideRender, kRender };

struct NullRow {
  const char* call;
  Scope scope;
  int use; // within the command; 0: every use
  PF_Err code;
  const char* why;
};

constexpr NullRow kNullHandles[] = {
    // A render.
    {"AEGP_GetEffectLayer", Scope::kRender, 1, A_Err_PARAMETER,
     "the render asks for the object type of the null layer; the host refuses it"},
    {"AEGP_GetEffectLayer", Scope::kRender, 2, PF_Err_NONE,
     "the motion-blur query ends at once without a layer: no motion blur, the render goes on"},
    {"AEGP_GetLayerParentComp", Scope::kRender, 0, PF_Err_NONE,
     "the motion-blur query ends without a composition: no motion blur, the render goes on"},
    {"AEGP_GetNewEffectForEffect", Scope::kRender, 0, PF_Err_NONE,
     "a null effect reference stops the render without drawing; the host reported nothing"},
    {"AEGP_GetNewEffectStreamByIndex", Scope::kRender, 0, PF_Err_NONE,
     "a null stream stops the render without drawing; the host reported nothing"},
    {"AEGP_GetNewTextOutlines", Scope::kRender, 0, A_Err_PARAMETER,
     "the host is asked to count the outlines of the null handle and refuses"},
    {"AEGP_New", Scope::kRender, 0, PF_Err_NONE, "a unit world that is not made ends the render with the host's code"},
    {"PF_NewWorld", Scope::kRender, 0, PF_Err_INTERNAL_STRUCT_DAMAGED,
     "the stroke's temporary world counts as made; copying the canvas into a world without pixels fails with 512"},
    // The fill-colour detection (parameter set-up, UI update, button).
    {"AEGP_GetNewEffectForEffect", Scope::kOutsideRender, 0, A_Err_PARAMETER,
     "the detection asks for render options upstream of the null effect; the host refuses it"},
    {"AEGP_NewFromUpstreamOfEffect", Scope::kOutsideRender, 0, A_Err_PARAMETER,
     "the layer is rendered with null options; the host refuses them"},
    {"AEGP_RenderAndCheckoutLayerFrame", Scope::kOutsideRender, 0, A_Err_PARAMETER,
     "the world of the null receipt is asked for; the host refuses it"},
    {"AEGP_GetReceiptWorld", Scope::kOutsideRender, 0, PF_Err_NONE,
     "no world to sample: FILL_COLOR stays as it is and the detection succeeds"},
    {"AEGP_GetNewEffectStreamByIndex", Scope::kOutsideRender, 0, A_Err_PARAMETER,
     "a value or the hidden flag is set on the null stream; the host refuses it"},
};

constexpr const char* kHandleCalls[] = {
    "AcquireSuite",
    "AEGP_GetEffectLayer",
    "AEGP_GetLayerParentComp",
    "AEGP_GetNewEffectForEffect",
    "AEGP_GetNewEffectStreamByIndex",
    "AEGP_GetNewTextOutlines",
    "AEGP_New",
    "PF_NewWorld",
    "AEGP_NewFromUpstreamOfEffect",
    "AEGP_RenderAndCheckoutLayerFrame",
    "AEGP_GetReceiptWorld",
};

bool IsScopedSuite(const SuiteRequest& suite) {
  return suite.name == kPFWorldSuite && suite.version == kPFWorldSuiteVersion2;
}

// A suite that cannot be had: the suite cache throws 516; "PF World Suite" 2,
// held by a scoped suite from the allocation of the stroke's temporary world
// to its disposal, throws 13 and tells the user.
Expectation SuiteNotAcquired(const SuiteRequest& suite) {
  Expectation e;
  if (!IsScopedSuite(suite)) {
    e.code = PF_Err_BAD_CALLBACK_PARAM;
    e.rule = "a suite the cache cannot acquire throws 516";
    return e;
  }
  e.missing_suite_message = true;
  e.code = A_Err_MISSING_SUITE;
  e.rule = "the scoped world suite cannot be acquired to make the stroke's world: 13";
  return e;
}

Expectation Failure(const Fault& fault, PF_Err injected) {
  Expectation e;
  if (fault.call == "AcquireSuite") return SuiteNotAcquired(fault.suite);
  for (const char* call : kIgnoredFailures) {
    if (fault.call == call) {
      e.rule = "a failure whose result is not looked at";
      return e;
    }
  }
  for (const ReleaseRow& row : kReleases) {
    if (fault.call != row.call) continue;
    e.code = row.reported ? injected : PF_Err_NONE;
    e.rule = row.reported ? "a failed release is the first error" : "a failed release in a destruction is not reported";
    return e;
  }
  e.code = injected;
  e.rule = "the first error wins and is the command's result";
  return e;
}

Expectation NullHandle(CommandKind command, const Fault& fault) {
  if (fault.call == "AcquireSuite") return SuiteNotAcquired(fault.suite);
  const Scope scope = IsRender(command) ? Scope::kRender : Scope::kOutsideRender;
  for (const NullRow& row : kNullHandles) {
    if (fault.call != row.call || row.scope != scope || (row.use != 0 && row.use != fault.command_use)) continue;
    Expectation e;
    e.code = row.code;
    e.rule = row.why;
    return e;
  }
  Expectation e;
  e.ruled = false;
  e.rule = "no rule for a null handle from this call";
  return e;
}

} // namespace

bool HandsOutHandle(const std::string& call) {
  for (const char* name : kHandleCalls) {
    if (call == name) return true;
  }
  return false;
}

Expectation Expect(CommandKind command, const Fault& fault, PF_Err injected) {
  switch (fault.kind) {
  case FaultKind::kFailure:
    return Failure(fault, injected);
  case FaultKind::kNullHandle:
    return NullHandle(command, fault);
  case FaultKind::kSuiteMissing:
    return SuiteNotAcquired(fault.suite);
  }
  return {};
}

} // namespace ravelline_reliability
