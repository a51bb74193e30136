/*
 * Turns a failed module command into a ModuleCommandError: CheckCommand throws for any code other
 * than PF_Err_NONE, with a message that names the command, the code and, if the module gave one,
 * its message.
 */
#include "tools/ravelline_render/tool_errors.h"

namespace ravelline_render {
namespace {

// The module's message on one line: control characters become spaces.
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    // The cast keeps bytes of 0x80 and above from reading as negative, so only ASCII control
    // characters are replaced.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return line;
}

std::string CommandText(const std::string& command, PF_Err code, const std::string& module_message) {
  std::string text = command + " failed with error " + std::to_string(code);
  // Example: command "render", code 7 and module message "bad\nworld" give "render failed with
  // error 7: bad world".
  if (!module_message.empty()) text += ": " + OneLine(module_message);
  return text;
}

} // namespace

ModuleCommandError::ModuleCommandError(const std::string& command, PF_Err code, const std::string& module_message)
    : std::runtime_error(CommandText(command, code, module_message)), code_(code) {}

void CheckCommand(const std::string& command, PF_Err err, const std::string& module_message) {
  if (err != PF_Err_NONE) throw ModuleCommandError(command, err, module_message);
}

} // namespace ravelline_render
