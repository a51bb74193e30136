// ravelline-render --studio: the scene in a local web page. Prints one line,
// "studio: http://127.0.0.1:PORT/?token=TOKEN", serves until SIGINT, SIGTERM
// or SIGHUP, then says so in one line and ends with 0.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/ravelline_render/studio/studio_server.h"

namespace ravelline_render {

struct StudioRequest {
  std::optional<std::filesystem::path> scene; // none: the built-in demo, read-only
  std::optional<std::filesystem::path> data;  // --data ROWS
  std::vector<std::string> sets;
  std::string module_path;
  StudioAddress address;
  nlohmann::ordered_json description; // the module's parameters, as --describe --json gives them
};

int StudioCommand(const StudioRequest& request, std::ostream& out, std::ostream& err);

} // namespace ravelline_render
