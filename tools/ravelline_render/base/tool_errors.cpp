/*
 * Maps exceptions to exit codes and one-line messages. ReportCurrentException rethrows the
 * exception being handled and sorts it by type, and ReportFailure writes the result to a stream,
 * giving each line of an InputErrorList its own line. Module command failures become
 * ModuleCommandError, with the code and any messages flattened to one line.
 */
#include "tools/ravelline_render/base/tool_errors.h"

#include <new>
#include <ostream>

#include "tools/ravelline_render/base/interrupt.h"

namespace ravelline_render {

std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    // Bytes below 0x20, newlines and tabs among them, become spaces; bytes from 0x80 up stay.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return line;
}

namespace {

std::string CommandText(const std::string& command, PF_Err code, const std::string& module_message,
                        const std::string& host_alert) {
  std::string text = command + " failed with error " + std::to_string(code);
  if (!module_message.empty()) text += ": " + OneLine(module_message);
  if (!host_alert.empty()) text += " (the host: " + OneLine(host_alert) + ")";
  return text;
}

} // namespace

ModuleCommandError::ModuleCommandError(const std::string& command, PF_Err code, const std::string& module_message,
                                       const std::string& host_alert)
    : std::runtime_error(CommandText(command, code, module_message, host_alert)), code_(code) {}

FailureReport ReportCurrentException() {
  try {
    // Rethrowing needs an active exception; without one, throw; calls std::terminate.
    throw;
  } catch (const Interrupted& e) {
    return {InterruptedExitCode(e.signal()), e.what()};
  } catch (const ReportedFailure& e) {
    return {e.exit_code(), e.what()};
  } catch (const InputError& e) {
    return {kExitBadInput, e.what()};
  } catch (const SceneValueError& e) {
    return {kExitBadInput, e.path() + ": " + e.what()};
  } catch (const std::bad_alloc&) {
    return {kExitFailed, "out of memory"};
  } catch (const std::exception& e) {
    return {kExitFailed, e.what()};
  } catch (...) {
    return {kExitFailed, "an unknown error"};
  }
}

int ReportFailure(std::ostream& err) {
  try {
    throw;
  } catch (const InputErrorList& e) {
    for (const std::string& line : e.lines()) err << "ravelline-render: " << line << "\n";
    return kExitBadInput;
  } catch (...) {
  }
  const FailureReport failure = ReportCurrentException();
  err << "ravelline-render: " << failure.message << "\n";
  return failure.exit_code;
}

void CheckCommand(const std::string& command, PF_Err err, const std::string& module_message,
                  const std::string& host_alert) {
  if (err != PF_Err_NONE) throw ModuleCommandError(command, err, module_message, host_alert);
}

} // namespace ravelline_render
