#include "tools/ravelline_render/cli.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "minihost/host.h"
#include "tools/ravelline_render/describe.h"

namespace ravelline_render {
namespace {

std::string DefaultModulePath(const char *argv0) {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec)
    exe = std::filesystem::path(argv0);
  return (exe.parent_path() / "Ravelline.so").string();
}

} // namespace

int RunCommandLine(int argc, char **argv) {
  CLI::App app{
      "ravelline-render: renders a scene through the Ravelline effect module"};
  std::string module_path = DefaultModulePath(argv[0]);
  bool describe = false;
  bool json = false;
  app.add_option("--module", module_path, "the effect module to load");
  auto *describe_flag = app.add_flag(
      "--describe", describe, "print what the host learned about the module");
  app.add_flag("--json", json,
               "with --describe: print the description as one JSON object")
      ->needs(describe_flag);
  CLI11_PARSE(app, argc, argv);

  minihost::Host host;
  try {
    host.LoadModule(module_path);
  } catch (const std::exception &e) {
    std::cerr << "ravelline-render: " << e.what() << "\n";
    return 2;
  }
  if (describe)
    return PrintDescription(host, json, std::cout, std::cerr);
  std::cerr << "ravelline-render: nothing to do (try --describe)\n";
  return 2;
}

} // namespace ravelline_render
