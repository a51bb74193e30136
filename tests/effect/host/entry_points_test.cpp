// The command entry point: which commands it answers, and how whatever a
// handler throws becomes the command's result.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

#include "support/host_fixture.h"

namespace {

using ravelline_test::EffectHostTest;

// Runs once for every command number listed below.
class IgnoredCommandTest : public EffectHostTest, public ::testing::WithParamInterface<PF_Cmd> {};

TEST_P(IgnoredCommandTest, SucceedsAndLeavesOutDataAsItWas) {
  host.PrepareCommandRecords();
  // Filling out_data with 0x5A bytes means any field a handler writes, even with its old value
  // unknown, shows up in the byte comparison.
  std::memset(&host.out_data(), 0x5A, sizeof(PF_OutData));
  const PF_OutData before = host.out_data();

  EXPECT_EQ(host.SendCommand(GetParam()), PF_Err_NONE);
  EXPECT_EQ(std::memcmp(&before, &host.out_data(), sizeof(PF_OutData)), 0);
}

// Besides the unhandled commands, the list includes numbers outside the enum, 0x7FFFFFFF, -1 and
// INT_MIN, which must also be ignored without error.
INSTANTIATE_TEST_SUITE_P(EveryUnhandledNumber, IgnoredCommandTest,
                         ::testing::Values(PF_Cmd_UNUSED_0, PF_Cmd_GLOBAL_SETDOWN, PF_Cmd_SEQUENCE_SETUP,
                                           PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_SETDOWN,
                                           PF_Cmd_DO_DIALOG, PF_Cmd_FRAME_SETUP, PF_Cmd_FRAME_SETDOWN, PF_Cmd_EVENT,
                                           PF_Cmd_GET_EXTERNAL_DEPENDENCIES, PF_Cmd_COMPLETELY_GENERAL,
                                           PF_Cmd_QUERY_DYNAMIC_FLAGS, PF_Cmd_AUDIO_RENDER, PF_Cmd_SMART_RENDER,
                                           PF_Cmd(0x7FFFFFFF), PF_Cmd(-1), PF_Cmd(INT_MIN)));

// A host callback that raises what a failing operation below a handler would.
PF_Err AddParamThrowingInt(PF_ProgPtr, PF_ParamIndex, PF_ParamDefPtr) { throw int(A_Err_MISSING_SUITE); }
// The message text is only the exception's content; the result depends only on its type.
PF_Err AddParamThrowingOutOfRange(PF_ProgPtr, PF_ParamIndex, PF_ParamDefPtr) {
  throw std::out_of_range("invalid vector<T> subscript");
}
PF_Err AddParamThrowingBadAlloc(PF_ProgPtr, PF_ParamIndex, PF_ParamDefPtr) { throw std::bad_alloc(); }

struct ThrowCase {
  const char* what;
  // Taking the type from PF_InteractCallbacks lets any of the throwing functions be stored in the
  // host's add_param slot.
  decltype(PF_InteractCallbacks::add_param) add_param;
  PF_Err expected;
};
// Lets gtest print the case by its description rather than its raw bytes.
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.what; }

class ThrownDuringCommandTest : public EffectHostTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrownDuringCommandTest, BecomesTheCommandsResult) {
  SCOPED_TRACE(GetParam().what);
  host.PrepareCommandRecords();
  // Every parameter declaration in set-up goes through this callback, so the first one throws.
  host.in_data().inter.add_param = GetParam().add_param;
  // num_params is preset and read back. Still being 3 shows that no count was written after the
  // throw.
  host.out_data().num_params = 3;

  EXPECT_EQ(host.SendCommand(PF_Cmd_PARAMS_SETUP), GetParam().expected);
  EXPECT_EQ(host.out_data().num_params, 3); // the set-up stopped at the first declaration
}

// A thrown int is returned as the error code itself. A std::out_of_range or a std::bad_alloc
// becomes PF_Err_INTERNAL_STRUCT_DAMAGED.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, ThrownDuringCommandTest,
    ::testing::Values(ThrowCase{"an int is the code itself", &AddParamThrowingInt, A_Err_MISSING_SUITE},
                      ThrowCase{"a bounds-tested access", &AddParamThrowingOutOfRange, PF_Err_INTERNAL_STRUCT_DAMAGED},
                      ThrowCase{"an allocation failure", &AddParamThrowingBadAlloc, PF_Err_INTERNAL_STRUCT_DAMAGED}));

class EffectMainTest : public EffectHostTest {};

TEST_F(EffectMainTest, MissingSuiteInAHandlerReturnsTheThrownCode) {
  // About needs the ANSI suite; when it is missing, the throw inside the handler surfaces as
  // PF_Err_BAD_CALLBACK_PARAM.
  host.faults().MakeSuiteUnavailable(kPFANSISuite, kPFANSISuiteVersion1);
  EXPECT_EQ(host.About(nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(EffectMainTest, RegistrationHandsTheHostTheModulesIdentity) {
  const minihost::Registration& reg = host.registration();
  // The host calls registration once, and each field must match the property list the module
  // carries.
  EXPECT_EQ(reg.calls, 1);
  EXPECT_EQ(reg.node_name, "Ravelline 1.8");
  EXPECT_EQ(reg.match_name, "BKRV2");
  EXPECT_EQ(reg.category, "Brackenmoor Tools");
  EXPECT_EQ(reg.entry_point, "EffectMain");
  EXPECT_EQ(reg.kind, 0x65464B54); // 'eFKT'
  EXPECT_EQ(reg.api_major, 13);
  EXPECT_EQ(reg.api_minor, 28);
  EXPECT_EQ(reg.reserved_info, 8);
}

} // namespace
