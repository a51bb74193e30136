// The fault sweep: every host call a command makes fails once, hands out a
// null handle once, and every suite it acquires goes missing once; each time
// the command must answer with the code its rules prescribe (expected_outcome.h),
// must not crash, and must leave nothing with the host that the rules do not
// name. A command of the host may send several module commands (a frame of a
// composition sends one for each effect instance): the rules speak of the
// uses of a call within one module command, and the first failure is the
// host command's result.
//
//   fault_sweep [--verbose] [command name part]
//
// Prints one line per failing run and a summary line; exits 1 on a failure.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "expected_outcome.h"
#include "minihost/host.h"
#include "suite_trace.h"
#include "sweep_commands.h"

#if defined(__SANITIZE_ADDRESS__)
#define RAVELLINE_HAS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAVELLINE_HAS_SANITIZER 1
#endif
#endif
#ifdef RAVELLINE_HAS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using namespace ravelline_reliability;

constexpr PF_Err kInjectedCode = 7;

// The run in progress, named when the process dies in it.
char current_run[512] = "setting up";

void NameRunOnDeath() {
  const char prefix[] = "fault_sweep: died in ";
  (void)!write(2, prefix, sizeof(prefix) - 1);
  (void)!write(2, current_run, strnlen(current_run, sizeof(current_run)));
  (void)!write(2, "\n", 1);
}

#ifndef RAVELLINE_HAS_SANITIZER
void OnFatalSignal(int signal) {
  NameRunOnDeath();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
#endif

struct CleanRecord {
  PF_Err err = PF_Err_NONE;
  std::vector<std::string> calls;
  // Where each module command the host prepared begins in `calls`.
  std::vector<size_t> command_starts;
  std::vector<SuiteRequest> suites;
  std::vector<std::string> leftovers;
};

std::vector<std::string> Leftovers(minihost::Host& host) {
  std::vector<std::string> lines = host.accounting().OutstandingReport();
  for (const std::string& violation : host.accounting().violations()) lines.push_back("violation: " + violation);
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
  return text.empty() ? "nothing" : text;
}

CleanRecord RecordCleanRun(const SweepCommand& command) {
  minihost::Host host;
  SuiteTrace trace(host);
  command.prepare(host);
  trace.Clear();
  host.call_log().Enable(true);
  CleanRecord record;
  host.in_data_preparers().push_back(
      [&record](minihost::Host& h, PF_InData&) { record.command_starts.push_back(h.call_log().Entries().size()); });
  record.err = command.run(host).err;
  record.calls = host.call_log().Entries();
  record.suites = trace.requests();
  record.leftovers = Leftovers(host);
  return record;
}

std::string Describe(const SweepCommand& command, const Fault& fault) {
  std::string text = command.name + ": ";
  switch (fault.kind) {
  case FaultKind::kFailure:
    text += fault.call + " #" + std::to_string(fault.use) + " fails";
    break;
  case FaultKind::kNullHandle:
    text += fault.call + " #" + std::to_string(fault.use) + " hands out null";
    break;
  case FaultKind::kSuiteMissing:
    text += "\"" + fault.suite.name + "\" " + std::to_string(fault.suite.version) + " missing";
    return text;
  }
  if (fault.command_use != fault.use) text += " (#" + std::to_string(fault.command_use) + " of its command)";
  if (fault.call == "AcquireSuite") {
    text += " (\"" + fault.suite.name + "\" " + std::to_string(fault.suite.version) + ", request #" +
            std::to_string(fault.suite_use) + " of it)";
  }
  return text;
}

// Runs `command` under `fault`; an empty string when all is as the rules say.
std::string RunWithFault(const SweepCommand& command, const Fault& fault) {
  const Expectation expected = Expect(command.kind, fault, kInjectedCode);
  if (!expected.ruled) return expected.rule;

  minihost::Host host;
  SuiteTrace trace(host);
  command.prepare(host);
  switch (fault.kind) {
  case FaultKind::kFailure:
    host.faults().FailCall(fault.call, kInjectedCode, fault.use);
    break;
  case FaultKind::kNullHandle:
    host.faults().NullHandle(fault.call, fault.use);
    break;
  case FaultKind::kSuiteMissing:
    host.faults().MakeSuiteUnavailable(fault.suite.name, fault.suite.version);
    break;
  }

  CommandAnswer answer;
  try {
    answer = command.run(host);
  } catch (const std::exception& e) {
    return std::string("the host threw: ") + e.what();
  }

  std::string problems;
  auto problem = [&problems](const std::string& text) { problems += (problems.empty() ? "" : "; ") + text; };
  if (answer.err != expected.code) {
    problem("returned " + std::to_string(answer.err) + ", expected " + std::to_string(expected.code) + " (" +
            expected.rule + ")");
  }
  std::vector<std::string> kept;
  for (const auto& [kind, count] : expected.kept) kept.push_back(kind + ": " + std::to_string(count));
  const std::vector<std::string> left = Leftovers(host);
  if (left != kept) problem("left " + Join(left) + ", expected " + Join(kept));
  if (expected.missing_suite_message) {
    if ((answer.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) == 0 ||
        answer.message != "Not able to acquire AEFX Suite.") {
      problem("the user was not told of the missing suite (message \"" + answer.message + "\")");
    }
  }
  return problems;
}

// Every call site of the clean run as a fault: each (call, k-th use) failing,
// and handing out null where the call hands out a handle; each suite missing.
std::vector<Fault> FaultsOf(const CleanRecord& clean) {
  std::vector<Fault> faults;
  std::map<std::string, int> uses;
  std::map<std::string, int> command_uses;
  std::map<SuiteRequest, int> suite_uses;
  size_t request = 0;
  size_t next_command = 0;
  for (size_t i = 0; i < clean.calls.size(); ++i) {
    const std::string& call = clean.calls[i];
    for (; next_command < clean.command_starts.size() && clean.command_starts[next_command] <= i; ++next_command) {
      command_uses.clear();
    }
    Fault fault;
    fault.call = call;
    fault.use = ++uses[call];
    fault.command_use = ++command_uses[call];
    if (call == "AcquireSuite" && request < clean.suites.size()) {
      fault.suite = clean.suites[request++];
      fault.suite_use = ++suite_uses[fault.suite];
    }
    fault.kind = FaultKind::kFailure;
    faults.push_back(fault);
    if (HandsOutHandle(call)) {
      fault.kind = FaultKind::kNullHandle;
      faults.push_back(fault);
    }
  }
  for (const SuiteRequest& suite : std::set<SuiteRequest>(clean.suites.begin(), clean.suites.end())) {
    Fault fault;
    fault.kind = FaultKind::kSuiteMissing;
    fault.suite = suite;
    faults.push_back(fault);
  }
  return faults;
}

} // namespace

int main(int argc, char** argv) {
  bool verbose = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else {
      only = argv[i];
    }
  }
#ifdef RAVELLINE_HAS_SANITIZER
  __sanitizer_set_death_callback(&NameRunOnDeath); // the sanitizer keeps its own signal handlers
#else
  std::signal(SIGSEGV, OnFatalSignal);
  std::signal(SIGABRT, OnFatalSignal);
#endif

  int commands = 0;
  long call_sites = 0;
  long runs = 0;
  long failures = 0;
  for (const SweepCommand& command : SweepCommands()) {
    if (!only.empty() && command.name.find(only) == std::string::npos) continue;
    ++commands;
    std::snprintf(current_run, sizeof(current_run), "%s: clean run", command.name.c_str());
    const CleanRecord clean = RecordCleanRun(command);
    if (clean.err != PF_Err_NONE || !clean.leftovers.empty()) {
      std::printf("FAIL %s: the clean run returned %d and left %s\n", command.name.c_str(), int(clean.err),
                  Join(clean.leftovers).c_str());
      ++failures;
      continue;
    }
    call_sites += long(clean.calls.size());
    long command_failures = 0;
    const std::vector<Fault> faults = FaultsOf(clean);
    for (const Fault& fault : faults) {
      const std::string name = Describe(command, fault);
      std::snprintf(current_run, sizeof(current_run), "%s", name.c_str());
      if (verbose) std::printf("run  %s\n", name.c_str());
      ++runs;
      const std::string problems = RunWithFault(command, fault);
      if (!problems.empty()) {
        ++command_failures;
        std::printf("FAIL %s: %s\n", name.c_str(), problems.c_str());
      }
    }
    failures += command_failures;
    std::printf("%s: %zu calls, %zu runs, %ld failures\n", command.name.c_str(), clean.calls.size(), faults.size(),
                command_failures);
    std::fflush(stdout);
  }
  std::printf("fault sweep: %d commands, %ld call sites, %ld runs, %ld failures\n", commands, call_sites, runs,
              failures);
  return failures == 0 && commands > 0 ? 0 : 1;
}
