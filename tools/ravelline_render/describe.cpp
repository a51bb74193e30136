/*
 * Reports what the host learns from loading the effect module. DescribeModule drives the host
 * through global set-up, parameter set-up and about, collecting the property list, the global
 * flags and a ParamDescription for each parameter after the input layer. The result is printed
 * either as aligned text, with each parameter's settings on one line, or as one ordered JSON
 * object whose keys keep the order written here. PrintDescription checks the host's balance before
 * anything is printed.
 */
#include "tools/ravelline_render/describe.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/scene/gbk.h"
#include "tools/ravelline_render/scene/param_names.h"
#include "tools/ravelline_render/scene/popup_choices.h"

namespace ravelline_render {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Names are converted from GBK to UTF-8; a popup also gets its texts and the tool's names for
// them, numbered from 1 as popup values are, and a checkbox or button gets its label.
ParamDescription DescribeParam(int index, const minihost::EffectParam& param) {
  ParamDescription p;
  p.index = index;
  p.identifier = std::string(ParamIdentifier(param.def.uu.id));
  p.def = param.def;
  p.name = GbkToUtf8(param.name);
  if (param.def.param_type == PF_Param_POPUP) {
    p.choices = ModuleChoiceTexts(param);
    // choice_names is filled in step with choices, so SettingsText can index both with the same i.
    for (size_t i = 0; i < p.choices.size(); ++i) p.choice_names.emplace_back(ChoiceNameOf(param, int(i + 1)));
  } else if (param.def.param_type == PF_Param_CHECKBOX || param.def.param_type == PF_Param_BUTTON) {
    p.label = GbkToUtf8(param.choices_or_label);
  }
  return p;
}

std::string TypeName(PF_ParamType type) {
  switch (type) {
  case PF_Param_FLOAT_SLIDER:
    return "float_slider";
  case PF_Param_POPUP:
    return "popup";
  case PF_Param_CHECKBOX:
    return "checkbox";
  case PF_Param_COLOR:
    return "color";
  case PF_Param_BUTTON:
    return "button";
  case PF_Param_ANGLE:
    return "angle";
  case PF_Param_GROUP_START:
    return "group_start";
  case PF_Param_GROUP_END:
    return "group_end";
  default:
    // A type without a name here prints its number, for example 'type 7'.
    return "type " + std::to_string(type);
  }
}

std::string Hex(uint32_t value) {
  char text[16];
  // Zero-padded to eight digits: 0x1F becomes '0x0000001F'; 16 bytes hold the 10 characters plus
  // the terminator.
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

std::string Number(double value) {
  std::ostringstream out;
  // Default stream formatting, six significant digits: 0.1 prints as '0.1' and 1234567 as
  // '1.23457e+06'.
  out << value;
  return out.str();
}

// Only the three flags named here are listed; other set bits show in the hex value but add no
// name, and no set bits give an empty string.
std::string FlagNames(PF_ParamFlags flags) {
  std::string names;
  const auto add = [&](PF_ParamFlags bit, const char* name) {
    if ((flags & bit) != 0) names += (names.empty() ? "" : ", ") + std::string(name);
  };
  add(PF_ParamFlag_CANNOT_TIME_VARY, "cannot time vary");
  add(PF_ParamFlag_START_COLLAPSED, "start collapsed");
  add(PF_ParamFlag_SUPERVISE, "supervise");
  return names;
}

// PF_Fixed keeps 16 fraction bits: 5898240 / 65536 = 90 degrees.
double Degrees(PF_Fixed fixed) { return fixed / 65536.0; }

// The type's own settings, one line of text.
std::string SettingsText(const ParamDescription& p) {
  std::ostringstream out;
  const PF_ParamDefUnion& u = p.def.u;
  switch (p.def.param_type) {
  case PF_Param_FLOAT_SLIDER:
    out << "default " << Number(u.fs_d.dephault) << ", valid " << Number(u.fs_d.valid_min) << ".."
        << Number(u.fs_d.valid_max) << ", slider " << Number(u.fs_d.slider_min) << ".." << Number(u.fs_d.slider_max)
        << ", precision " << u.fs_d.precision
        << ((u.fs_d.display_flags & PF_ValueDisplayFlag_PERCENT) ? ", percent" : "");
    break;
  case PF_Param_POPUP: {
    // Each choice by its number, the tool's name and the module's text: "1 none 无".
    out << "default " << u.pd.dephault << ", choices";
    for (size_t i = 0; i < p.choices.size(); ++i) {
      out << (i == 0 ? " " : " | ") << i + 1 << " ";
      if (!p.choice_names[i].empty()) out << p.choice_names[i] << " ";
      out << p.choices[i];
    }
    break;
  }
  case PF_Param_CHECKBOX:
    out << "default " << (u.bd.dephault ? "on" : "off") << ", label \"" << p.label << "\"";
    break;
  case PF_Param_COLOR:
    out << "default argb(" << int(u.cd.dephault.alpha) << ", " << int(u.cd.dephault.red) << ", "
        << int(u.cd.dephault.green) << ", " << int(u.cd.dephault.blue) << ")";
    break;
  case PF_Param_BUTTON:
    out << "button \"" << p.label << "\"";
    break;
  case PF_Param_ANGLE:
    out << "default " << Number(Degrees(u.ad.dephault)) << " deg";
    break;
  default:
    break;
  }
  // The flags are joined with ', ' only when something has already been written; tellp is the
  // number of characters written so far.
  if (p.def.flags != 0)
    out << (out.tellp() > 0 ? ", " : "") << "flags " << Hex(uint32_t(p.def.flags)) << " (" << FlagNames(p.def.flags)
        << ")";
  return out.str();
}

OrderedJson ParamJson(const ParamDescription& p) {
  OrderedJson j = {{"index", p.index},       {"identifier", p.identifier},
                   {"disk_id", p.def.uu.id}, {"type", TypeName(p.def.param_type)},
                   {"name", p.name},         {"flags", p.def.flags}};
  const PF_ParamDefUnion& u = p.def.u;
  switch (p.def.param_type) {
  case PF_Param_FLOAT_SLIDER:
    // Slider values are cast to double so that the JSON gets plain numbers.
    j["default"] = double(u.fs_d.dephault);
    j["valid_min"] = double(u.fs_d.valid_min);
    j["valid_max"] = double(u.fs_d.valid_max);
    j["slider_min"] = double(u.fs_d.slider_min);
    j["slider_max"] = double(u.fs_d.slider_max);
    j["precision"] = u.fs_d.precision;
    j["display_flags"] = u.fs_d.display_flags;
    break;
  case PF_Param_POPUP:
    j["default"] = u.pd.dephault;
    j["choices"] = p.choices;
    j["choice_names"] = p.choice_names;
    break;
  case PF_Param_CHECKBOX:
    // The checkbox default becomes a JSON boolean rather than the stored integer.
    j["default"] = u.bd.dephault != 0;
    j["label"] = p.label;
    break;
  case PF_Param_COLOR:
    j["default"] = {{"alpha", u.cd.dephault.alpha},
                    {"red", u.cd.dephault.red},
                    {"green", u.cd.dephault.green},
                    {"blue", u.cd.dephault.blue}};
    break;
  case PF_Param_BUTTON:
    j["label"] = p.label;
    break;
  case PF_Param_ANGLE:
    // Angles are given in degrees, converted from fixed point as in the text form.
    j["default"] = Degrees(u.ad.dephault);
    break;
  default:
    break;
  }
  return j;
}

} // namespace

ModuleDescription DescribeModule(minihost::Host& host) {
  ModuleDescription description;
  description.list = host.module()->property_list();

  // The global flags are read before the parameter set-up, which starts from
  // fresh command records.
  CheckCommand("global set-up", host.GlobalSetup(), host.ReturnMessage());
  description.out_flags = host.out_data().out_flags;
  description.out_flags2 = host.out_data().out_flags2;

  CheckCommand("parameter set-up", host.DeclareParams(), host.ReturnMessage());
  description.num_params = host.out_data().num_params;
  const auto& params = host.project().effect().params;
  // Index 0 is the input layer, not a module parameter, so descriptions start at 1 and keep the
  // module's own index.
  for (size_t i = 1; i < params.size(); ++i) description.params.push_back(DescribeParam(int(i), params[i]));

  // About passes no module message, so a failure here reports only its code.
  CheckCommand("about", host.About(&description.about), "");
  return description;
}

void WriteDescriptionText(const ModuleDescription& d, std::ostream& out) {
  out << "name:          " << d.list.name << "\n"
      << "match name:    " << d.list.match_name << "\n"
      << "category:      " << d.list.category << "\n"
      << "entry point:   " << d.list.entry_point << "\n"
      << "version:       " << minihost::VersionString(d.list.version) << "\n"
      << "global flags:  out_flags " << Hex(uint32_t(d.out_flags)) << ", out_flags2 " << Hex(uint32_t(d.out_flags2))
      << "\n"
      << "parameters:    " << d.num_params << " (index 0 is the input layer)\n";
  for (const ParamDescription& p : d.params) {
    // 96 bytes hold the fixed columns; snprintf cuts off a longer identifier rather than writing
    // past the end, and the name and settings follow without padding.
    char head[96];
    std::snprintf(head, sizeof(head), "  %2d  %-20s  disk id %2d  %-12s  ", p.index,
                  p.identifier.empty() ? "?" : p.identifier.c_str(), int(p.def.uu.id),
                  TypeName(p.def.param_type).c_str());
    out << head << "\"" << p.name << "\"";
    const std::string settings = SettingsText(p);
    if (!settings.empty()) out << "  " << settings;
    out << "\n";
  }
  out << "about:\n";
  std::istringstream about(d.about);
  // Each line of the about text is indented by two spaces; a trailing newline adds no empty line.
  for (std::string line; std::getline(about, line);) out << "  " << line << "\n";
}

nlohmann::ordered_json DescriptionJson(const ModuleDescription& d) {
  OrderedJson j = {{"name", d.list.name},
                   {"match_name", d.list.match_name},
                   {"category", d.list.category},
                   {"entry_point", d.list.entry_point},
                   {"version", minihost::VersionString(d.list.version)},
                   {"out_flags", d.out_flags},
                   {"out_flags2", d.out_flags2},
                   {"num_params", d.num_params},
                   {"about", d.about}};
  OrderedJson params = OrderedJson::array();
  for (const ParamDescription& p : d.params) params.push_back(ParamJson(p));
  j["parameters"] = std::move(params);
  return j;
}

int PrintDescription(minihost::Host& host, bool json, std::ostream& out, std::ostream& err) {
  try {
    const ModuleDescription description = DescribeModule(host);
    // Checked before any output, so on a failure nothing is printed except one error line.
    CheckHostBalanced(host, "the description");
    if (json) {
      out << DescriptionJson(description).dump(2) << "\n";
    } else {
      WriteDescriptionText(description, out);
    }
  } catch (const std::exception& e) {
    err << "ravelline-render: " << e.what() << "\n";
    // Returns 1, the value of kExitFailed, for every failure here, whatever the kind of exception.
    return 1;
  }
  return 0;
}

} // namespace ravelline_render
