#include "tools/ravelline_render/cli.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "minihost/host.h"
#include "minihost/property_list.h"

namespace ravelline_render {
namespace {

std::string DefaultModulePath(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::path(argv0);
  return (exe.parent_path() / "Ravelline.so").string();
}

} // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"ravelline-render: renders a scene through the Ravelline effect module"};
  std::string module_path = DefaultModulePath(argv[0]);
  bool describe = false;
  app.add_option("--module", module_path, "the effect module to load");
  app.add_flag("--describe", describe, "print what the host learned about the module");
  CLI11_PARSE(app, argc, argv);

  minihost::Host host;
  try {
    host.LoadModule(module_path);
  } catch (const std::exception& e) {
    std::cerr << "ravelline-render: " << e.what() << "\n";
    return 2;
  }
  const auto& list = host.module()->property_list();
  if (describe) {
    std::cout << "name:        " << list.name << "\n"
              << "match name:  " << list.match_name << "\n"
              << "category:    " << list.category << "\n"
              << "entry point: " << list.entry_point << "\n"
              << "version:     " << minihost::VersionString(list.version) << "\n";
  }
  return 0;
}

} // namespace ravelline_render
