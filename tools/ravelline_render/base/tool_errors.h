// The tool's failures, by what the user has to do about them. Every failure
// reaches the user as one line; the kind decides the exit code.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "pf_basic.h"

namespace ravelline_render {

// Exit codes of the tool.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;   // a module command failed, or the host could not finish
constexpr int kExitBadInput = 2; // the scene, the command line or the module file is wrong

// Input the user can fix: a scene value, an option, a module file. The
// message is complete ("scene.json: layer.font: ...").
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bad input found in several places at once (a batch's bad rows): reported
// one line each, the first line being what().
class InputErrorList : public InputError {
 public:
  explicit InputErrorList(std::vector<std::string> lines)
      : InputError(lines.empty() ? std::string() : lines.front()), lines_(std::move(lines)) {}
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// A value inside a scene document that is wrong, at a path such as
// "effect.OPACITY.keyframes[1][0]". Whoever knows where the document came
// from adds the source (see SceneErrorText in scene.h).
class SceneValueError : public std::runtime_error {
 public:
  SceneValueError(std::string path, const std::string& message) : std::runtime_error(message), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A module command that returned an error: its code, the module's own
// message (out_data.return_msg, possibly empty) and what the host told its
// user about a call it refused on the way (its alert, possibly empty).
class ModuleCommandError : public std::runtime_error {
 public:
  ModuleCommandError(const std::string& command, PF_Err code, const std::string& module_message,
                     const std::string& host_alert = "");
  PF_Err code() const { return code_; }

 private:
  PF_Err code_;
};

// A failure of the tool or the host that is neither of the above (a frame
// that cannot be written, ffmpeg failing).
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure reported by another process (a render worker) with the exit
// code the tool ends with and its one line.
class ReportedFailure : public std::runtime_error {
 public:
  ReportedFailure(int exit_code, const std::string& message) : std::runtime_error(message), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

// A failure as the user sees it: the exit code and the line after
// "ravelline-render: ".
struct FailureReport {
  int exit_code = kExitFailed;
  std::string message;
};
// The report of the exception being handled (call it inside a catch block).
FailureReport ReportCurrentException();
// Writes that report as the tool's one line on `err` and returns its exit
// code (call it inside a catch block).
int ReportFailure(std::ostream& err);

// Text on one line: control characters become spaces.
std::string OneLine(const std::string& text);

// Throws ModuleCommandError when `err` is not PF_Err_NONE.
void CheckCommand(const std::string& command, PF_Err err, const std::string& module_message,
                  const std::string& host_alert = "");

} // namespace ravelline_render
