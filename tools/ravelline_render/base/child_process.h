// Child processes of the tool: a program (ffmpeg) started with an argument
// vector, never through a shell, and copies of the tool forked to render a
// share of the frames. A child is owned like any handle: one that is still
// running when its owner goes is killed and reaped, so no child outlives a
// failed run.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelline_render {

class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess() { Kill(); }
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }
  // Waits for the child to end and returns its wait status.
  int Wait();
  // The same, but a stop signal to the tool (interrupt.h) ends the wait by
  // throwing Interrupted; the child is left to its owner, who kills it.
  int WaitUnlessInterrupted();
  // Ends the child at once (SIGKILL) and reaps it; returns its wait status
  // (that of its own end when it had ended already; 0 when it was reaped).
  int Kill();
  // Forgets the child without ending it: a forked copy of the owner holds
  // the parent's children, which are not its own to end.
  void Release() { pid_ = -1; }

 private:
  pid_t pid_ = -1;
};

// The standard streams of a started program: descriptors that replace its
// standard input, output and error; -1 keeps the tool's own.
struct ChildStreams {
  int in = -1;
  int out = -1;
  int err = -1;
  // Started in a process group of its own: a terminal's Ctrl-C, or its
  // hang-up, reaches the tool alone, which decides what becomes of the child.
  bool own_process_group = false;
  // Started with transparent huge pages turned off for it (and what it
  // starts): an encoder that asks for them has the system clear 2 MiB
  // pages as it touches fresh memory, which cost more than they gave.
  bool without_huge_pages = false;
};

// Starts the program at path argv[0] with `argv`. Throws RenderError when it
// cannot be started.
ChildProcess SpawnProgram(const std::vector<std::string>& argv, const ChildStreams& streams = {});

// Forks a copy of this process that runs `body` and ends with its result as
// exit status, without the parent's exit handlers or buffered output. The
// copy is killed when the parent dies. `body` must not throw. Call it while
// this process has one thread: a fork copies the calling thread alone.
// Throws RenderError when the fork fails.
ChildProcess ForkChild(const std::function<int()>& body);

// The wait status of a child whose end could not be learnt (waitpid failed):
// never taken for a success.
constexpr int kUnknownEnd = -1;

// How a child ended, for messages: "exit code 3", "signal 9 (Killed)".
std::string WaitStatusText(int status);
bool ExitedWithZero(int status);

// The first executable file `name` in the directories of `path_list` (a
// PATH value: directories separated by ':'), or empty.
std::string FindProgram(std::string_view name, std::string_view path_list);

// The last line with text in what a program wrote, on one line and at most
// `limit` bytes long; empty when there is none.
std::string LastLine(std::string_view text, size_t limit = 240);

// Runs a program to its end, in a process group of its own (a stop signal
// from the terminal does not cut it short: a scheduler's command that has
// submitted a job still says which); returns its wait status, its standard
// output and what it wrote on its standard error. Throws RenderError.
struct ProgramOutput {
  int status = 0;
  std::string out;
  std::string err;
};
ProgramOutput RunForOutput(const std::vector<std::string>& argv);

} // namespace ravelline_render
