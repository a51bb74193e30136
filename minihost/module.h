// A module loaded as a host loads it: the property list first, then the code,
// the entry point resolved by the name the list gives, then registration.
#pragma once

#include <memory>
#include <string>

#include "minihost/property_list.h"
#include "pf_effect.h"

namespace minihost {

// What the module told the host through its registration entry point.
struct Registration {
  int calls = 0;
  std::string node_name, match_name, category, entry_point;
  A_long kind = 0, api_major = 0, api_minor = 0, reserved_info = 0;
};

class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Module {
 public:
  // Reads `<path without extension>.pipl` (Linux) and loads `path`.
  // Throws ModuleError or PropertyListError.
  static std::unique_ptr<Module> Load(const std::string& path);
  // A module already in the process (tests that link the effect directly).
  static std::unique_ptr<Module> FromEntryPoints(PF_EffectMainFunc main, PF_PluginDataEntryFunc registration,
                                                 PropertyList list);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const PropertyList& property_list() const { return list_; }
  PF_EffectMainFunc main() const { return main_; }
  PF_PluginDataEntryFunc registration_entry() const { return registration_; }
  const std::string& path() const { return path_; }

 private:
  Module() = default;
  std::string path_;
  void* library_ = nullptr;
  PropertyList list_;
  PF_EffectMainFunc main_ = nullptr;
  PF_PluginDataEntryFunc registration_ = nullptr;
};

// Reads a whole file; throws ModuleError.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

} // namespace minihost
