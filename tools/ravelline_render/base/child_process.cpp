/*
 * Starts and owns child processes. SpawnProgram runs a program through posix_spawn with chosen
 * standard streams and an empty signal mask, and ForkChild forks a copy of the tool to run a
 * function. Each returns a ChildProcess holding the pid, which Wait, Kill and the destructor reap
 * through WaitFor before setting it to -1. RunForOutput builds on SpawnProgram, and the remaining
 * functions turn wait statuses, a PATH value and error text into what messages show.
 */
#include "tools/ravelline_render/base/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <utility>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/interrupt.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/base/unique_fd.h"

extern char** environ;

namespace ravelline_render {
namespace {

// Owns the spawn file actions, so they are destroyed on every path out of SpawnProgram, the throw
// included.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Retries waitpid while a signal cuts it short. With `interruptible`, a recorded stop signal
// throws Interrupted instead and leaves the child unreaped. Any other failure returns kUnknownEnd,
// which ExitedWithZero never accepts.
int WaitFor(pid_t pid, bool interruptible = false) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kUnknownEnd; // never a success
    if (interruptible) ThrowIfInterrupted();
  }
  return status;
}

} // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

// The child held before is killed and reaped first, so assigning over a running child never leaves
// it unowned.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Kill();
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return 0;
  const int status = WaitFor(pid_);
  pid_ = -1;
  return status;
}

int ChildProcess::WaitUnlessInterrupted() {
  if (pid_ <= 0) return 0;
  // The check comes before waiting because a signal that arrived earlier would not interrupt
  // waitpid.
  ThrowIfInterrupted();
  const int status = WaitFor(pid_, true);
  pid_ = -1;
  return status;
}

int ChildProcess::Kill() {
  if (pid_ <= 0) return 0;
  // SIGKILL cannot be caught, so the Wait that follows ends with the child's death.
  kill(pid_, SIGKILL);
  return Wait();
}

ChildProcess SpawnProgram(const std::vector<std::string>& argv, const ChildStreams& streams) {
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);

  FileActions actions;
  const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[3] = {streams.in, streams.out, streams.err};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] >= 0) posix_spawn_file_actions_adddup2(&actions.actions, sources[i], targets[i]);
  }
  SpawnAttributes attributes;
  // The program starts with no signal held back, whatever the starting
  // thread holds (the studio's threads hold the stop signals for sigwait).
  short flags = POSIX_SPAWN_SETSIGMASK;
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes.attributes, &none);
  if (streams.own_process_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes.attributes, 0);
  }
  posix_spawnattr_setflags(&attributes.attributes, flags);
  pid_t pid = -1;
  int error = 0;
  {
    // Huge pages are a setting of the process that a started program
    // inherits, so they are turned off for the one start alone, and starts
    // take turns, so that no other inherits that. A tool that has them off
    // already (in whatever way) hands that on as it is.
    static std::mutex starting;
    const std::lock_guard<std::mutex> lock(starting);
    // PR_GET_THP_DISABLE returns 0 while huge pages are allowed for this process. The setting is
    // therefore changed, and restored, only in that case.
    const bool turn_off = streams.without_huge_pages && prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 0;
    if (turn_off) prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    error = posix_spawn(&pid, pointers[0], &actions.actions, &attributes.attributes, pointers.data(), environ);
    if (turn_off) prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
  }
  if (error != 0) throw RenderError("cannot start " + minihost::ShownName(argv.front()) + ": " + std::strerror(error));
  return ChildProcess(pid);
}

ChildProcess ForkChild(const std::function<int()>& body) {
  // Output still buffered here would be copied into the child and written twice, once by each
  // process.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw RenderError(std::string("cannot start a render worker: ") + std::strerror(errno));
  if (pid > 0) return ChildProcess(pid);
  // The child. It goes when the parent does, also when the parent is killed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before the death signal was requested, the child has already been adopted
  // and no signal would come, so it leaves at once.
  if (getppid() != parent) _exit(1);
  const int code = body();
  std::cout.flush();
  std::cerr.flush();
  // _exit skips exit handlers and stdio flushing, so the child runs none of the parent's cleanup;
  // that is why the C++ streams are flushed by hand above.
  _exit(code);
}

std::string WaitStatusText(int status) {
  if (status == kUnknownEnd) return "an end that could not be learnt";
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  return "status " + std::to_string(status);
}

bool ExitedWithZero(int status) { return status != kUnknownEnd && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

ProgramOutput RunForOutput(const std::vector<std::string>& argv) {
  Pipe out = MakePipe();
  const UniqueFd null(open("/dev/null", O_RDWR | O_CLOEXEC));
  // A file in memory holds the errors, so a program that writes much there
  // never waits on a full pipe.
  const UniqueFd err(memfd_create("program-errors", MFD_CLOEXEC));
  if (!err) throw RenderError(std::string("cannot keep a program's errors: ") + std::strerror(errno));
  ChildProcess child = SpawnProgram(argv, ChildStreams{null.get(), out.write.get(), err.get(), true});
  // The parent's copy of the write end is closed, so reading sees end of file once the program
  // closes its own.
  out.write.Reset();
  ProgramOutput result;
  result.out = ReadToEnd(out.read.get());
  result.status = child.Wait();
  // The program's writes leave the shared offset of the memory file at its end, so it is rewound
  // before reading. If rewinding fails, err stays empty.
  if (lseek(err.get(), 0, SEEK_SET) == 0) result.err = ReadToEnd(err.get());
  return result;
}

std::string FindProgram(std::string_view name, std::string_view path_list) {
  size_t start = 0;
  while (start <= path_list.size()) {
    // With no colon left, the entry runs to the end and `start` passes the size, which ends the
    // loop. For "/bin:" the trailing colon yields one more, empty entry, which is skipped.
    const size_t colon = std::min(path_list.find(':', start), path_list.size());
    std::string dir(path_list.substr(start, colon - start));
    start = colon + 1;
    if (dir.empty()) continue; // an empty entry would mean the working directory: not searched
    const std::string candidate = dir + "/" + std::string(name);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

std::string LastLine(std::string_view text, size_t limit) {
  size_t end = text.size();
  while (end > 0) {
    // Walks lines from the end, skipping any that hold only spaces once control characters have
    // become spaces. For "done\n  \n" the two blank tails are skipped and "done" is returned.
    const size_t start = text.find_last_of('\n', end - 1);
    const size_t first = start == std::string_view::npos ? 0 : start + 1;
    std::string line = OneLine(std::string(text.substr(first, end - first)));
    const size_t text_begins = line.find_first_not_of(' ');
    if (text_begins != std::string::npos) {
      line = line.substr(text_begins, line.find_last_not_of(' ') + 1 - text_begins);
      if (line.size() > limit) line = line.substr(0, limit) + "...";
      return line;
    }
    if (start == std::string_view::npos) break;
    end = start;
  }
  return {};
}

} // namespace ravelline_render
