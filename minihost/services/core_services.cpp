/*
 * Installs the host's ANSI callbacks, sprintf and strcpy, both in the suite table and in the utils
 * block, and an in_data preparer that points inter.add_param at AddParam. Each callback first
 * enters the host under its own name. AddParam appends a parameter to the instance named by the
 * effect ref, taking its name, declared text and a default value from the definition's
 * type-specific union.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "minihost/host.h"
#include "minihost/services/services.h"

namespace minihost {
namespace {

// The host's sprintf writes into message fields, which hold 256 bytes.
int HostSprintf(A_char* buffer, const A_char* format, ...) {
  CurrentHost().Enter("sprintf");
  va_list args;
  va_start(args, format);
  // The bound is one byte more than the message length, for the terminator; longer output is cut,
  // and the returned count is the length the full text would have had.
  const int written = std::vsnprintf(buffer, PF_MAX_EFFECT_MSG_LEN + 1, format, args);
  va_end(args);
  return written;
}

A_char* HostStrcpy(A_char* dest, const A_char* src) {
  CurrentHost().Enter("strcpy");
  return std::strcpy(dest, src);
}

std::vector<double> DefaultValue(const PF_ParamDef& def) {
  switch (def.param_type) {
  case PF_Param_FLOAT_SLIDER:
    return {def.u.fs_d.value};
  case PF_Param_POPUP:
    return {double(def.u.pd.value)};
  case PF_Param_CHECKBOX:
    return {double(def.u.bd.value)};
  // Alpha first, then red, green, blue: the form SetParamValue expects for a colour.
  case PF_Param_COLOR:
    return {double(def.u.cd.value.alpha), double(def.u.cd.value.red), double(def.u.cd.value.green),
            double(def.u.cd.value.blue)};
  case PF_Param_ANGLE:
    // Angles arrive as 16.16 fixed point: 5898240 gives 90 degrees.
    return {def.u.ad.value / 65536.0};
  case PF_Param_BUTTON:
    return {double(def.u.button_d.value)};
  default:
    // Other types start with no value, which SetParamValue later refuses.
    return {};
  }
}

std::string DeclaredText(const PF_ParamDef& def) {
  const char* text = nullptr;
  switch (def.param_type) {
  case PF_Param_POPUP:
    text = def.u.pd.u.namesptr;
    break;
  case PF_Param_CHECKBOX:
    text = def.u.bd.u.nameptr;
    break;
  case PF_Param_BUTTON:
    text = def.u.button_d.u.namesptr;
    break;
  default:
    break;
  }
  // A null pointer gives an empty string rather than constructing from null.
  return text != nullptr ? std::string(text) : std::string();
}

// Parameters are added to the instance that `effect_ref` names.
PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def) {
  Host& host = CurrentHost();
  if (CallFault fault = host.Enter("add_param"); fault.code != 0) return fault.code;
  if (def == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  const auto writing = host.WriteProject("add_param");
  if (!writing.owns_lock()) return PF_Err_BAD_CALLBACK_PARAM;
  EffectInstance* instance = FindInstanceSite(host.project(), effect_ref).effect;
  if (instance == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  auto& params = instance->params;
  // Only appending is allowed: -1, or exactly the next index; with 3 parameters, 3 is accepted and
  // 2 gives PF_Err_INVALID_INDEX.
  if (index != -1 && index != PF_ParamIndex(params.size())) return PF_Err_INVALID_INDEX;
  EffectParam param;
  param.def = *def;
  // Bounded by the array's size, so a name without a terminator is still read safely.
  param.name.assign(def->name, strnlen(def->name, sizeof(def->name)));
  param.choices_or_label = DeclaredText(*def);
  param.value = Animated<std::vector<double>>(DefaultValue(*def));
  // Popups, checkboxes and buttons get a held value; the other types do not.
  param.value.hold =
      def->param_type == PF_Param_POPUP || def->param_type == PF_Param_CHECKBOX || def->param_type == PF_Param_BUTTON;
  params.push_back(std::move(param));
  return PF_Err_NONE;
}

} // namespace

void RegisterCoreServices(Host& host) {
  auto& ansi = host.SuiteTable<PF_ANSICallbacksSuite1>(kPFANSISuite, kPFANSISuiteVersion1);
  ansi.sprintf = &HostSprintf;
  ansi.strcpy = &HostStrcpy;
  host.utils().ansi.sprintf = &HostSprintf;
  host.utils().ansi.strcpy = &HostStrcpy;
  // Runs for each in_data the host prepares, so every command carries this add_param.
  host.in_data_preparers().push_back([](Host&, PF_InData& in_data) { in_data.inter.add_param = &AddParam; });
}

} // namespace minihost
