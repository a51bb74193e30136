/*
 * Wraps the module's load and first commands with checks that turn failures into the tool's
 * errors. LoadEffectModule checks the file before the host loads it, SetUpEffect sends the two
 * set-up commands in order, and CheckHostBalanced runs after commands to catch anything the module
 * left with the host.
 */
#include "tools/ravelline_render/run/module_session.h"

#include <filesystem>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {

std::string DefaultModulePath(const char* argv0) {
  std::error_code ec;
  // On failure argv0's folder is used instead: "./tool" gives "./Ravelline.so", and a bare "tool"
  // gives "Ravelline.so" in the working folder.
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::path(argv0 != nullptr ? argv0 : "");
  return (exe.parent_path() / "Ravelline.so").string();
}

void LoadEffectModule(minihost::Host& host, const std::string& path) {
  const std::string option = "--module " + minihost::ShownName(path) + ": cannot load the module: ";
  // The module file itself first: the host reads its property list beside it,
  // which a missing module would have the error name instead.
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as not existing.
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) throw InputError(option + "no such file");
  if (std::filesystem::is_directory(status)) throw InputError(option + "it is a directory, not a module file");
  try {
    host.LoadModule(path);
  } catch (const std::exception& e) {
    throw InputError(option + e.what());
  }
}

void SetUpEffect(minihost::Host& host) {
  CheckCommand("global set-up", host.GlobalSetup(), host.ReturnMessage());
  CheckCommand("parameter set-up", host.DeclareParams(), host.ReturnMessage());
}

void CheckHostBalanced(minihost::Host& host, const std::string& after) {
  const minihost::Accounting& accounting = host.accounting();
  // The summary names what was left over or wrongly handed back.
  if (accounting.Balanced()) return;
  throw RenderError("after " + after + " the module left the host unbalanced: " + accounting.Summary());
}

} // namespace ravelline_render
