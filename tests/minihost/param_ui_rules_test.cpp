// The host's rules for a module's work on its parameters, driven by a small
// module of the test's own that does in a UI command whatever the test asks:
// PF_UpdateParamUI may change only PF_PUI_DISABLED, on a copy, never for
// parameter 0; AEGP_SetDynamicStreamFlag without undo sets only the hidden
// flag; what the module writes into params[] during a UI update stays out of
// the project. A broken rule is recorded as a violation and never applied.
#include "minihost/render/param_ui_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/property_list.h"
#include "minihost/render/param_array.h"
#include "stream_test_support.h"

namespace minihost {
namespace {

using minihost_test::AcquiredSuite;

// Indices into the host's parameter list in the order PARAMS_SETUP declares them; index 0 is the
// input layer, which the module does not declare, so PARAM_COUNT counts it as well.
enum : PF_ParamIndex { SLIDER = 1, COLOR = 2, CHECKBOX = 3, PARAM_COUNT = 4 };

// What the test module does in the command under test.
using Action = std::function<PF_Err(PF_InData*, PF_ParamDef* params[])>;
// Points at the running fixture's `action`: the constructor sets it and the destructor clears it,
// so between tests RuleModuleMain does nothing in the UI commands.
Action* ui_action = nullptr;

// Starts from a zeroed record, so strncpy with one byte held back always leaves the name
// terminated even when it is cut short; `fill` then sets the type's own fields, and add_param
// receives index -1 as the SDK's parameter macros pass it.
PF_Err Declare(PF_InData* in_data, PF_ParamType type, const char* name, void (*fill)(PF_ParamDef&)) {
  PF_ParamDef def{};
  def.param_type = type;
  std::strncpy(def.name, name, sizeof(def.name) - 1);
  fill(def);
  return in_data->inter.add_param(in_data->effect_ref, -1, &def);
}

// Declares slider, colour and checkbox in that order so they land at SLIDER, COLOR and CHECKBOX;
// both UI commands hand in_data and params[] to the test's action, and every other command
// succeeds with nothing done.
PF_Err RuleModuleMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* /*out_data*/, PF_ParamDef* params[],
                      PF_LayerDef* /*output*/, void* /*extra*/) {
  switch (cmd) {
  case PF_Cmd_PARAMS_SETUP: {
    PF_Err err = Declare(in_data, PF_Param_FLOAT_SLIDER, "Slider", [](PF_ParamDef& d) { d.u.fs_d.value = 10; });
    if (!err) {
      err = Declare(in_data, PF_Param_COLOR, "Colour", [](PF_ParamDef& d) {
        // PF_Pixel is alpha, red, green, blue, so red is 1; the third test reads that 1 back to
        // show the project's value survived.
        d.u.cd.value = PF_Pixel{255, 1, 2, 3};
        // The colour starts with PF_PUI_STD_CONTROL_ONLY so the first test has a flag other than
        // PF_PUI_DISABLED that a module could wrongly add or drop.
        d.ui_flags = PF_PUI_STD_CONTROL_ONLY;
      });
    }
    if (!err) err = Declare(in_data, PF_Param_CHECKBOX, "Check", [](PF_ParamDef& d) { d.u.bd.u.nameptr = "On"; });
    return err;
  }
  case PF_Cmd_UPDATE_PARAMS_UI:
  case PF_Cmd_USER_CHANGED_PARAM:
    // Both a null pointer and an empty std::function give PF_Err_NONE, so commands the host sends
    // during setup, before a test sets `action`, pass.
    return ui_action != nullptr && *ui_action ? (*ui_action)(in_data, params) : PF_Err_NONE;
  default:
    return PF_Err_NONE;
  }
}

class ParamUiRulesTest : public ::testing::Test {
 protected:
  // ui_action must point at `action` before GlobalSetup and ParamsSetup send commands, and
  // ParamsSetup must run before any test calls Param(), which reads what it declared.
  ParamUiRulesTest() {
    ui_action = &action;
    host.AttachModule(Module::FromEntryPoints(&RuleModuleMain, nullptr, PropertyList{}));
    EXPECT_EQ(host.GlobalSetup(), PF_Err_NONE);
    EXPECT_EQ(host.ParamsSetup(), PF_Err_NONE);
  }
  ~ParamUiRulesTest() override { ui_action = nullptr; }

  // at() throws on an index beyond the list, so a wrong index fails the test instead of reading
  // past the parameters.
  EffectParam& Param(PF_ParamIndex index) { return host.project().effect().params.at(size_t(index)); }
  std::vector<std::string> Violations() { return host.accounting().violations(); }

  // PF_UpdateParamUI as the module calls it.
  PF_Err UpdateParamUI(PF_InData* in_data, PF_ParamIndex index, const PF_ParamDef* def) {
    // The suite is acquired inside each call, the way a module would do it; the first test checks
    // afterwards that the host's outstanding report is empty.
    AcquiredSuite<PF_ParamUtilsSuite3> suite(host, kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3);
    return suite->PF_UpdateParamUI(in_data->effect_ref, index, def);
  }

  // Declared before `host`, so `action` is built before the host and destroyed after it, and it
  // outlives every command the host sends.
  Action action;
  Host host;
};

TEST_F(ParamUiRulesTest, UpdateParamUiTakesOnlyTheDisabledFlagOfACopy) {
  struct Case {
    const char* what;
    PF_ParamIndex index;
    PF_ParamIndex copy_of; // the parameter whose params[] record the module copies
    bool pass_the_hosts_record;
    PF_ParamUIFlags set, clear; // changed on the copy
    PF_Err result;
    PF_ParamUIFlags flags_after; // of parameter `index`, from PF_PUI_STD_CONTROL_ONLY before
    const char* violation;       // empty: none
  };
  // Every row starts COLOR at kStd and parameter 0 at 0; `set` and `clear` change only the record
  // that is passed, and in "a copy of another parameter" kStd is set as well, so the copied slider
  // record differs from COLOR only in its type.
  constexpr PF_ParamUIFlags kStd = PF_PUI_STD_CONTROL_ONLY, kOff = PF_PUI_DISABLED;
  // clang-format off
  const Case kCases[] = {
    {"disabled on a copy",        COLOR, COLOR, false, kOff, 0, PF_Err_NONE, kStd | kOff, ""},
    {"nothing changed on a copy", COLOR, COLOR, false, 0, 0,    PF_Err_NONE, kStd, ""},
    {"another flag added",        COLOR, COLOR, false, PF_PUI_INVISIBLE | kOff, 0, PF_Err_NONE, kStd | kOff,
     "PF_UpdateParamUI for parameter 2 changes ui_flags 0x4 to 0x224: only PF_PUI_DISABLED may change"},
    {"another flag taken away",   COLOR, COLOR, false, 0, kStd, PF_Err_NONE, kStd,
     "PF_UpdateParamUI for parameter 2 changes ui_flags 0x4 to 0x0: only PF_PUI_DISABLED may change"},
    {"the host's own record",     COLOR, COLOR, true, kOff, 0,  PF_Err_BAD_CALLBACK_PARAM, kStd,
     "PF_UpdateParamUI for parameter 2 with the host's own record from params[]: the module must pass a copy"},
    {"a copy of another parameter", COLOR, SLIDER, false, kOff | kStd, 0, PF_Err_BAD_CALLBACK_PARAM, kStd,
     "PF_UpdateParamUI for parameter 2 with a record of type 10, not a copy of the parameter (type 5)"},
    {"the input layer",           0, 0, false, kOff, 0,         PF_Err_BAD_CALLBACK_PARAM, 0,
     "PF_UpdateParamUI for parameter 0, the input layer, whose UI is not the module's to change"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Clears the violations of the previous row, so each row's expected list is only its own.
    host.accounting().Reset();
    Param(0).ui_flags = 0;
    // "disabled on a copy" leaves COLOR at kStd | kOff, so each row puts it back to kStd.
    Param(COLOR).ui_flags = kStd;
    // -1 is no PF_Err this table expects, so a row whose action never ran fails on `result`.
    PF_Err result = -1;
    action = [&](PF_InData* in_data, PF_ParamDef* params[]) {
      PF_ParamDef copy = *params[c.copy_of];
      PF_ParamDef* def = c.pass_the_hosts_record ? params[c.copy_of] : &copy;
      // For example, "another flag taken away" clears kStd: kStd & ~kStd is 0, a change other than
      // PF_PUI_DISABLED, so the host leaves the flags at kStd.
      def->ui_flags = (def->ui_flags | c.set) & ~c.clear;
      result = UpdateParamUI(in_data, c.index, def);
      if (c.pass_the_hosts_record) *params[c.copy_of] = copy; // put back: this case is about the call alone
      return PF_Err_NONE;
    };
    // The action always returns PF_Err_NONE, so the command itself succeeds, and the
    // PF_UpdateParamUI result is checked through `result` instead.
    ASSERT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
    EXPECT_EQ(result, c.result);
    // For "the input layer" row this checks that parameter 0 kept the 0 it was given above.
    EXPECT_EQ(Param(c.index).ui_flags, c.flags_after);
    const std::vector<std::string> expected =
        *c.violation != '\0' ? std::vector<std::string>{c.violation} : std::vector<std::string>{};
    EXPECT_EQ(Violations(), expected);
    EXPECT_TRUE(host.accounting().OutstandingReport().empty());
  }
}

TEST_F(ParamUiRulesTest, WithoutUndoOnlyTheHiddenFlagMayBeSet) {
  struct Case {
    const char* what;
    AEGP_DynStreamFlags flag;
    bool undoable;
    A_Err result;
    bool hidden;
    A_u_long dynamic_flags;
    const char* violation;
  };
  // clang-format off
  const Case kCases[] = {
    {"hidden without undo",   AEGP_DynStreamFlag_HIDDEN,         false, A_Err_NONE,      true,  0, ""},
    {"hidden with undo",      AEGP_DynStreamFlag_HIDDEN,         true,  A_Err_NONE,      true,  0, ""},
    {"disabled with undo",    AEGP_DynStreamFlag_DISABLED,       true,  A_Err_NONE,      false, AEGP_DynStreamFlag_DISABLED, ""},
    {"elided with undo",      AEGP_DynStreamFlag_ELIDED,         true,  A_Err_NONE,      false, AEGP_DynStreamFlag_ELIDED, ""},
    {"disabled without undo", AEGP_DynStreamFlag_DISABLED,       false, A_Err_PARAMETER, false, 0,
     "AEGP_SetDynamicStreamFlag of flag 0x10 on parameter 3 with undoable false: only AEGP_DynStreamFlag_HIDDEN may be set without undo"},
    {"eyeball without undo",  AEGP_DynStreamFlag_ACTIVE_EYEBALL, false, A_Err_PARAMETER, false, 0,
     "AEGP_SetDynamicStreamFlag of flag 0x1 on parameter 3 with undoable false: only AEGP_DynStreamFlag_HIDDEN may be set without undo"},
    {"not one flag",          AEGP_DynStreamFlag_HIDDEN | AEGP_DynStreamFlag_DISABLED, true, A_Err_PARAMETER, false, 0, ""},
  };
  // clang-format on
  HostScope scope(host);
  // Each suite is held for the whole test because the stream and effect handles obtained below
  // must be disposed through the same suites.
  AcquiredSuite<AEGP_PFInterfaceSuite1> effects(host, kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
  AcquiredSuite<AEGP_EffectSuite2> effect_suite(host, kAEGPEffectSuite, 2);
  AcquiredSuite<AEGP_StreamSuite7> streams(host, kAEGPStreamSuite, 7);
  AcquiredSuite<AEGP_DynamicStreamSuite2> dynamic(host, kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion2);
  AEGP_EffectRefH effect = nullptr;
  ASSERT_EQ(effects->AEGP_GetNewEffectForEffect(0, host.effect_ref(), &effect), A_Err_NONE);
  AEGP_StreamRefH stream = nullptr;
  // The stream index is the parameter index, so the flags being changed are the checkbox's.
  ASSERT_EQ(streams->AEGP_GetNewEffectStreamByIndex(0, effect, CHECKBOX, &stream), A_Err_NONE);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    host.accounting().Reset();
    // Both fields are reset, since a row setting DISABLED or ELIDED with undo would otherwise
    // carry over into the next row.
    Param(CHECKBOX).hidden = false;
    Param(CHECKBOX).dynamic_flags = 0;
    // The last argument sets the flag rather than clearing it. "hidden with undo" shows that
    // HIDDEN lands in `hidden` and never in dynamic_flags, and "not one flag" is refused with an
    // error but records no violation.
    EXPECT_EQ(dynamic->AEGP_SetDynamicStreamFlag(stream, c.flag, c.undoable, true), c.result);
    EXPECT_EQ(Param(CHECKBOX).hidden, c.hidden);
    EXPECT_EQ(Param(CHECKBOX).dynamic_flags, c.dynamic_flags);
    const std::vector<std::string> expected =
        *c.violation != '\0' ? std::vector<std::string>{c.violation} : std::vector<std::string>{};
    EXPECT_EQ(Violations(), expected);
  }
  // A flag set with undo is cleared with undo.
  Param(CHECKBOX).dynamic_flags = AEGP_DynStreamFlag_DISABLED | AEGP_DynStreamFlag_ELIDED;
  // Clears DISABLED with undo, which leaves ELIDED alone because only the named bit is removed.
  EXPECT_EQ(dynamic->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_DISABLED, true, false), A_Err_NONE);
  EXPECT_EQ(Param(CHECKBOX).dynamic_flags, A_u_long(AEGP_DynStreamFlag_ELIDED));
  // The stream is disposed before the effect it was obtained from.
  EXPECT_EQ(streams->AEGP_DisposeStream(stream), A_Err_NONE);
  EXPECT_EQ(effect_suite->AEGP_DisposeEffect(effect), A_Err_NONE);
}

TEST_F(ParamUiRulesTest, ParamsWrittenDuringAUiUpdateStayOutOfTheProject) {
  struct Case {
    const char* what;
    std::function<void(PF_ParamDef* params[])> write;
    PF_ParamIndex changed;
  };
  // Static, so the captureless lambda below can use it, and the pointer it leaves in
  // params[SLIDER] stays valid after the lambda returns.
  static PF_ParamDef elsewhere{};
  const Case kCases[] = {
      {"a slider's value", [](PF_ParamDef* params[]) { params[SLIDER]->u.fs_d.value = 99; }, SLIDER},
      {"a colour's value", [](PF_ParamDef* params[]) { params[COLOR]->u.cd.value.red = 200; }, COLOR},
      {"a checkbox's UI flags", [](PF_ParamDef* params[]) { params[CHECKBOX]->ui_flags |= PF_PUI_DISABLED; }, CHECKBOX},
      {"the pointer to a record",
       [](PF_ParamDef* params[]) {
         elsewhere = *params[SLIDER];
         elsewhere.u.fs_d.value = 42;
         // Replaces the host's record pointer itself rather than writing into it; the host still
         // counts this as params[SLIDER] having changed.
         params[SLIDER] = &elsewhere;
       },
       SLIDER},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    host.accounting().Reset();
    // Copies every parameter before the command so each value and flag can be compared afterwards.
    const auto before = host.project().effect().params;
    action = [&](PF_InData*, PF_ParamDef* params[]) {
      c.write(params);
      return PF_Err_NONE;
    };
    ASSERT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
    // Exactly one violation, naming the index the row wrote, and nothing else.
    EXPECT_EQ(Violations(), std::vector<std::string>{"params[" + std::to_string(c.changed) +
                                                     "] changed during PF_Cmd_UPDATE_PARAMS_UI: a value reaches the "
                                                     "project only through a stream write"});
    const auto& after = host.project().effect().params;
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].value.constant, before[i].value.constant) << "parameter " << i;
      EXPECT_EQ(after[i].ui_flags, before[i].ui_flags) << "parameter " << i;
    }
    // The next command's params carry the project's values.
    action = [](PF_InData*, PF_ParamDef* params[]) {
      EXPECT_EQ(params[SLIDER]->u.fs_d.value, 10);
      EXPECT_EQ(params[COLOR]->u.cd.value.red, 1);
      EXPECT_EQ(params[CHECKBOX]->ui_flags, 0);
      return PF_Err_NONE;
    };
    ASSERT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
  }
  // The rule is the UI update's: a write during a user-changed-parameter
  // command is no violation (and the stand-in reads nothing back from it).
  host.accounting().Reset();
  action = [](PF_InData*, PF_ParamDef* params[]) {
    params[SLIDER]->u.fs_d.value = 99;
    return PF_Err_NONE;
  };
  // Exercises the user-changed-parameter path on the checkbox: the same kind of write records no
  // violation there, and the slider in the project still holds 10.
  ASSERT_EQ(host.PressButton(CHECKBOX), PF_Err_NONE);
  EXPECT_TRUE(Violations().empty());
  EXPECT_EQ(Param(SLIDER).value.constant, std::vector<double>{10});
}

TEST_F(ParamUiRulesTest, AModuleKeepingTheRulesLeavesNoViolation) {
  action = [&](PF_InData* in_data, PF_ParamDef* params[]) {
    // Kept to the rules: a copy of the host's record, with only PF_PUI_DISABLED added, for a
    // parameter other than 0.
    PF_ParamDef copy = *params[CHECKBOX];
    copy.ui_flags |= PF_PUI_DISABLED;
    // Returning the call's error makes UpdateParamsUI fail, and so the test, if the host refuses
    // the copy.
    return UpdateParamUI(in_data, CHECKBOX, &copy);
  };
  ASSERT_EQ(host.UpdateParamsUI(), PF_Err_NONE);
  ASSERT_EQ(host.PressButton(CHECKBOX), PF_Err_NONE);
  // The checkbox started with no flags, so exactly PF_PUI_DISABLED shows that the update was
  // applied and that the button press left it in place.
  EXPECT_EQ(Param(CHECKBOX).ui_flags, PF_PUI_DISABLED);
  EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
}

} // namespace
} // namespace minihost
