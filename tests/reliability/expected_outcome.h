// What a command must answer when one host call fails, hands out a null handle
// or a suite is missing: the rules the effect's description lays down, as a
// table (expected_outcome.cpp), independent of how the effect is written.
#pragma once

#include <map>
#include <string>

#include "pf_basic.h"
#include "suite_trace.h"

namespace ravelline_reliability {

// The commands the sweep drives. The parameter set-up, the UI update and the
// button share the fill-colour detection; a render is a render with or
// without guides.
enum class CommandKind { kParamsSetup, kUpdateParamsUI, kButton, kAbout, kRender };

enum class FaultKind {
  kFailure,      // the call returns an error code and does nothing
  kNullHandle,   // the call succeeds and hands out a null handle
  kSuiteMissing, // the host has no such suite
};

struct Fault {
  FaultKind kind = FaultKind::kFailure;
  std::string call; // kFailure, kNullHandle
  int use = 0;      // the call's k-th use (1-based) in the run, where the fault is injected
  // The same use counted within the module command it falls in (a render of
  // a composition sends one for each instance): what the rules speak of.
  int command_use = 0;
  // kSuiteMissing: the missing suite. For AcquireSuite: the suite that use
  // asked for, and which request of that same suite it was (1-based).
  SuiteRequest suite;
  int suite_use = 0;
};

struct Expectation {
  PF_Err code = PF_Err_NONE;
  // Handles the rules leave with the host, kind -> count (only the stroke's
  // world when the world suite cannot be had to give it back). Every other
  // handle, every suite, must be back.
  std::map<std::string, long> kept;
  // The user is told a suite is missing: flag 0x100 and the fixed text.
  bool missing_suite_message = false;
  std::string rule;  // the row that decided, for the report
  bool ruled = true; // false: the table has no row for the fault
};

// The calls that hand out a handle (or a world), so that a null one can be
// injected.
bool HandsOutHandle(const std::string& call);

// The outcome of `command` under `fault`; `injected` is the code a failing
// call returns.
Expectation Expect(CommandKind command, const Fault& fault, PF_Err injected);

} // namespace ravelline_reliability
