// What the host learns about a module: its property list, what global set-up
// declares, the parameters it declares and its about text.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/property_list.h"

namespace ravelline_render {

struct ParamDescription {
  int index = 0;
  std::string identifier;                // the tool's name for the disk id; empty if unknown
  PF_ParamDef def{};                     // as declared (text pointers are not used)
  std::string name;                      // UTF-8
  std::vector<std::string> choices;      // popups: the module's choice texts, UTF-8
  std::vector<std::string> choice_names; // popups: the tool's names of the choices (empty where it has none)
  std::string label;                     // checkbox label or button text, UTF-8
};

struct ModuleDescription {
  minihost::PropertyList list;
  PF_OutFlags out_flags = 0; // as global set-up declared them
  PF_OutFlags2 out_flags2 = 0;
  A_long num_params = 0;
  std::vector<ParamDescription> params; // declared parameters, index 1 up
  std::string about;
};

// Sends global set-up, parameter set-up and about to the host's module.
// Throws std::runtime_error naming the command that failed.
ModuleDescription DescribeModule(minihost::Host& host);

// Writes the description for a person, a line at a time.
void WriteDescriptionText(const ModuleDescription& description, std::ostream& out);
// Keys in the order the text shows them.
nlohmann::ordered_json DescriptionJson(const ModuleDescription& description);

// Describes the module on `out` (text or JSON); errors go to `err`. Returns
// the process exit code. The JSON is one document of several lines, written
// at once: its own escapes keep control characters out of it.
int PrintDescription(minihost::Host& host, bool json, std::ostream& out, std::ostream& err);

} // namespace ravelline_render
