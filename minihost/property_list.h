// Reads a module's property list: what the host learns about a module before
// it runs any of its code.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace minihost {

struct PropertyList {
  std::string kind; // four-character code, e.g. "eFKT"
  std::string name; // shown in the effect menu
  std::string category;
  std::string entry_point; // the x86-64 entry point name
  std::string match_name;  // identity in saved projects
  uint16_t list_version_major = 0, list_version_minor = 0;
  uint16_t interface_major = 0, interface_minor = 0;
  uint32_t version = 0;
  uint32_t info_flags = 0;
  uint32_t out_flags = 0;
  uint32_t out_flags2 = 0;
  uint32_t reserved_info = 0;
  int property_count = 0;
};

class PropertyListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PropertyListError naming what is wrong.
PropertyList ParsePropertyList(const std::vector<uint8_t>& bytes);

// "1.8.0" from the interface's version encoding.
std::string VersionString(uint32_t version);

} // namespace minihost
