// Runs one UI command (or a direct call) of the effect on a fresh stand-in
// host, once cleanly and then once for every host call of the clean run
// failing in turn and every suite it acquires missing in turn, and checks that
// each failure is handled: the first error is the result, the calls after the
// failing one are releases only, every handle and suite is back with the host,
// and the project holds exactly the changes the clean run had made before the
// failing call.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "minihost/host.h"
#include "params/param_ids.h"
#include "support/host_fixture.h"

namespace ravelline_test {

// The code the fault plan makes a host call return.
constexpr A_Err kInjectedError = PF_Err_OUT_OF_MEMORY;

// A fresh host with the linked effect, global and parameter set-up done (the
// set-up ends with the first UI update of the new instance).
inline std::unique_ptr<minihost::Host> NewEffectHost() {
  auto host = std::make_unique<minihost::Host>();
  host->AttachModule(LinkedModule());
  EXPECT_EQ(host->GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(host->ParamsSetup(), PF_Err_NONE);
  return host;
}

inline minihost::EffectParam& Param(minihost::Host& host, int index) {
  return host.project().effect().params.at(size_t(index));
}

// What a UI command may change about one parameter in the project.
struct ParamState {
  std::vector<double> value; // the constant value
  bool animated = false;
  PF_ParamUIFlags ui_flags = 0;
  bool hidden = false;
  bool operator==(const ParamState&) const = default;
};

inline void PrintTo(const ParamState& s, std::ostream* os) {
  *os << "{value";
  for (double v : s.value) *os << ' ' << v;
  *os << (s.animated ? " animated" : "") << ", ui_flags " << s.ui_flags << (s.hidden ? ", hidden}" : ", shown}");
}

using ProjectParams = std::vector<ParamState>;

inline ProjectParams ReadParams(minihost::Host& host) {
  ProjectParams params;
  for (const minihost::EffectParam& p : host.project().effect().params) {
    params.push_back({p.value.constant, p.value.IsAnimated(), p.ui_flags, p.hidden});
  }
  return params;
}

// A change the clean run makes: the `ordinal`-th `call` of its log (1-based)
// sets `field` of parameter `param`.
enum class Field { kValue, kUiFlags, kHidden };
struct Milestone {
  std::string call;
  int ordinal;
  int param;
  Field field;
};

inline void CopyField(Field field, const ParamState& from, ParamState& to) {
  switch (field) {
  case Field::kValue:
    to.value = from.value;
    to.animated = from.animated;
    break;
  case Field::kUiFlags:
    to.ui_flags = from.ui_flags;
    break;
  case Field::kHidden:
    to.hidden = from.hidden;
    break;
  }
}

// Where the `ordinal`-th `call` stands in `log`; log.size() when it is not there.
inline size_t PositionOf(const std::vector<std::string>& log, const std::string& call, int ordinal) {
  int seen = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i] == call && ++seen == ordinal) return i;
  }
  return log.size();
}

using SuitePair = std::pair<std::string, A_long>;

// Every suite the effect reaches through its suite cache.
inline const std::vector<SuitePair>& CachedSuites() {
  static const std::vector<SuitePair> suites = {
      {kAEGPPFInterfaceSuite, 1}, {kAEGPLayerSuite, 11},   {kAEGPLayerSuite, 13},
      {kAEGPLayerSuite, 14},      {kAEGPCompSuite, 21},    {kAEGPTextLayerSuite, 1},
      {kPFPathDataSuite, 1},      {kAEGPMathSuite, 1},     {kAEGPStreamSuite, 7},
      {kAEGPStreamSuite, 8},      {kAEGPStreamSuite, 9},   {kAEGPDynamicStreamSuite, 2},
      {kAEGPEffectSuite, 2},      {kAEGPEffectSuite, 3},   {kAEGPLayerRenderOptionsSuite, 1},
      {kAEGPRenderSuite, 3},      {kAEGPRenderSuite, 8},   {kAEGPWorldSuite, 3},
      {kAEGPIterateSuite, 1},     {kPFIterate8Suite, 1},   {kPFParamUtilsSuite, 3},
      {kPFANSISuite, 1},          {kPFColorParamSuite, 1}, {kPFWorldTransformSuite, 1},
  };
  return suites;
}

// Host calls that give something back; after an error only these may follow.
inline bool IsRelease(const std::string& call) {
  static const std::set<std::string> releases = {"ReleaseSuite", "AEGP_DisposeEffect", "AEGP_DisposeStream",
                                                 "AEGP_CheckinFrame", "AEGP_Dispose"};
  return releases.count(call) != 0;
}

struct UiScenario {
  std::function<void(minihost::Host&)> arrange; // after the set-up, before the call log starts
  std::function<PF_Err(minihost::Host&)> act;
  std::vector<Milestone> milestones; // every change of the clean run
};

struct ScenarioRun {
  PF_Err err = PF_Err_NONE;
  std::vector<std::string> log;
  ProjectParams before, after;
  std::set<SuitePair> suites_used;
  bool balanced = false;
  std::string report;
};

inline ScenarioRun RunScenario(const UiScenario& scenario, const std::function<void(minihost::Host&)>& inject) {
  auto host = NewEffectHost();
  scenario.arrange(*host);
  ScenarioRun run;
  run.before = ReadParams(*host);
  std::map<SuitePair, long> acquired;
  for (const SuitePair& s : CachedSuites()) acquired[s] = host->SuiteAcquisitions(s.first, s.second);
  host->call_log().Enable(true);
  inject(*host);
  run.err = scenario.act(*host);
  host->call_log().Enable(false);
  run.log = host->call_log().Entries();
  run.after = ReadParams(*host);
  for (const SuitePair& s : CachedSuites()) {
    if (host->SuiteAcquisitions(s.first, s.second) > acquired[s]) run.suites_used.insert(s);
  }
  run.balanced = host->accounting().Balanced();
  run.report = host->accounting().Summary();
  return run;
}

// The clean run succeeds, changes every milestone's field and nothing else.
inline void ExpectCleanRun(const UiScenario& scenario, const ScenarioRun& clean) {
  EXPECT_EQ(clean.err, PF_Err_NONE);
  EXPECT_TRUE(clean.balanced) << clean.report;
  ProjectParams expected = clean.before;
  for (const Milestone& m : scenario.milestones) {
    SCOPED_TRACE(m.call + " #" + std::to_string(m.ordinal));
    EXPECT_LT(PositionOf(clean.log, m.call, m.ordinal), clean.log.size());
    const ParamState& before = clean.before.at(size_t(m.param));
    ParamState changed = before;
    CopyField(m.field, clean.after.at(size_t(m.param)), changed);
    EXPECT_FALSE(changed == before) << "parameter " << m.param << " does not change";
    CopyField(m.field, clean.after[size_t(m.param)], expected[size_t(m.param)]);
  }
  EXPECT_EQ(clean.after, expected);
}

// A run whose host call at position `failed` of the clean log failed. The
// host takes a handle back even when it fails its release, so every handle is
// back with it whatever failed.
inline void ExpectFailedRun(const UiScenario& scenario, const ScenarioRun& clean, const ScenarioRun& faulty,
                            size_t failed) {
  EXPECT_TRUE(faulty.balanced) << faulty.report;
  ASSERT_LT(failed, faulty.log.size());
  EXPECT_TRUE(std::equal(clean.log.begin(), clean.log.begin() + long(failed) + 1, faulty.log.begin()))
      << "the calls before the failing one differ from the clean run";
  for (size_t i = failed + 1; i < faulty.log.size(); ++i) {
    EXPECT_TRUE(IsRelease(faulty.log[i])) << faulty.log[i] << " called after the failure";
  }
  ProjectParams expected = faulty.before;
  for (const Milestone& m : scenario.milestones) {
    if (PositionOf(clean.log, m.call, m.ordinal) < failed) {
      CopyField(m.field, clean.after.at(size_t(m.param)), expected.at(size_t(m.param)));
    }
  }
  EXPECT_EQ(faulty.after, expected);
}

// Every host call of the clean run failing in turn, each at its own use. A
// failing suite acquisition aborts with PF_Err_BAD_CALLBACK_PARAM; a failing
// suite release changes nothing, as the suite cache ignores its result.
inline void ExpectEveryCallFailureHandled(const UiScenario& scenario) {
  const ScenarioRun clean = RunScenario(scenario, [](minihost::Host&) {});
  ExpectCleanRun(scenario, clean);
  std::map<std::string, int> uses;
  for (size_t pos = 0; pos < clean.log.size(); ++pos) {
    const std::string& call = clean.log[pos];
    const int nth = ++uses[call];
    SCOPED_TRACE(call + " #" + std::to_string(nth));
    const ScenarioRun faulty =
        RunScenario(scenario, [&](minihost::Host& h) { h.faults().FailCall(call, kInjectedError, nth); });
    if (call == "ReleaseSuite") {
      EXPECT_EQ(faulty.err, PF_Err_NONE);
      EXPECT_EQ(faulty.log, clean.log);
      EXPECT_EQ(faulty.after, clean.after);
      EXPECT_TRUE(faulty.balanced) << faulty.report;
      continue;
    }
    EXPECT_EQ(faulty.err, call == "AcquireSuite" ? PF_Err_BAD_CALLBACK_PARAM : kInjectedError);
    ExpectFailedRun(scenario, clean, faulty, pos);
  }
}

// Every suite of the clean run missing in turn: PF_Err_BAD_CALLBACK_PARAM.
// `expected` is the set of suites (name, version) the clean run acquires.
inline void ExpectEveryMissingSuiteHandled(const UiScenario& scenario, const std::set<SuitePair>& expected) {
  const ScenarioRun clean = RunScenario(scenario, [](minihost::Host&) {});
  ExpectCleanRun(scenario, clean);
  EXPECT_EQ(clean.suites_used, expected);
  for (const SuitePair& suite : clean.suites_used) {
    SCOPED_TRACE(suite.first + " " + std::to_string(suite.second));
    const ScenarioRun faulty =
        RunScenario(scenario, [&](minihost::Host& h) { h.faults().MakeSuiteUnavailable(suite.first, suite.second); });
    EXPECT_EQ(faulty.err, PF_Err_BAD_CALLBACK_PARAM);
    const auto mismatch = std::mismatch(faulty.log.begin(), faulty.log.end(), clean.log.begin(), clean.log.end());
    ASSERT_NE(mismatch.first, faulty.log.begin());
    const size_t failed = size_t(mismatch.first - faulty.log.begin()) - 1;
    EXPECT_EQ(faulty.log[failed], "AcquireSuite");
    ExpectFailedRun(scenario, clean, faulty, failed);
  }
}

// Every handle-giving call of the clean run answering with a null handle in
// turn: nothing is left outstanding and no unknown handle reaches the host.
inline void ExpectEveryNullHandleHandled(const UiScenario& scenario) {
  static const std::set<std::string> handle_calls = {"AEGP_GetNewEffectForEffect", "AEGP_NewFromUpstreamOfEffect",
                                                     "AEGP_RenderAndCheckoutLayerFrame", "AEGP_GetReceiptWorld",
                                                     "AEGP_GetNewEffectStreamByIndex"};
  const ScenarioRun clean = RunScenario(scenario, [](minihost::Host&) {});
  std::map<std::string, int> uses;
  int swept = 0;
  for (const std::string& call : clean.log) {
    const int nth = ++uses[call];
    if (handle_calls.count(call) == 0) continue;
    SCOPED_TRACE(call + " #" + std::to_string(nth));
    const ScenarioRun faulty = RunScenario(scenario, [&](minihost::Host& h) { h.faults().NullHandle(call, nth); });
    EXPECT_TRUE(faulty.balanced) << faulty.report;
    ++swept;
  }
  EXPECT_GT(swept, 0);
}

} // namespace ravelline_test
