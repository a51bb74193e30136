/*
 * Runs the full render as a child in its own process group and follows it from a second thread.
 * Start spawns the child and hands the read ends of its output and error pipes to Follow. Follow
 * sorts each line into log_ under mutex_, reaps the child, then records the exit code. Cancel
 * signals the whole group, and Status reads the same fields under the lock.
 */
#include "tools/ravelline_render/studio/render_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/base/unique_fd.h"

namespace ravelline_render {
namespace {

// At most this many lines are kept: the first ones, which say what went wrong.
constexpr size_t kMaxKeptLines = 200;

} // namespace

// Output lines are kept only when they name written files. Error lines that start with "frame " or
// "row " replace the progress line. Other error lines are kept until there are 200 of them.
void TakeRenderLine(RenderRunLog& log, const std::string& line, bool error) {
  if (line.empty()) return;
  if (!error) {
    if (line.starts_with("wrote ")) log.wrote.push_back(line);
    return;
  }
  if (line.starts_with("frame ") || line.starts_with("row ")) {
    log.progress = line;
    return;
  }
  if (log.lines.size() < kMaxKeptLines) log.lines.push_back(line);
}

RenderRun::~RenderRun() {
  // Cancel makes the render end, which closes its pipes and lets Follow finish, so the join does
  // not wait forever on a running render.
  Cancel();
  if (follower_.joinable()) follower_.join();
}

bool RenderRun::Start(const std::vector<std::string>& argv) {
  const std::lock_guard lock(mutex_);
  if (running_) return false;
  // The join under the lock cannot deadlock: running_ turns false only in the follower's last
  // locked step, after which it takes the lock no more.
  if (follower_.joinable()) follower_.join(); // the last run's, ended
  Pipe out = MakePipe();
  Pipe err = MakePipe();
  ChildStreams streams;
  streams.out = out.write.get();
  streams.err = err.write.get();
  // Its own group: Cancel reaches the render and the ffmpeg it runs.
  streams.own_process_group = true;
  // The spawn comes before any field changes, so a failed start throws and leaves the previous
  // status as it was.
  ChildProcess child = SpawnProgram(argv, streams);
  pid_ = child.pid();
  child.Release(); // the follower reaps it
  running_ = true;
  cancelled_ = false;
  log_ = {};
  exit_code_.reset();
  // The write ends go with this function: the follower sees the end of
  // both pipes when the render's last process has gone.
  follower_ = std::thread([this, out_read = std::move(out.read), err_read = std::move(err.read)] {
    Follow(out_read.get(), err_read.get());
  });
  return true;
}

void RenderRun::Cancel() {
  const std::lock_guard lock(mutex_);
  // With a pid_ of 0, kill(-pid_) would signal the studio's own group, and with -1 it would signal
  // process 1.
  if (!running_ || pid_ <= 0) return;
  cancelled_ = true;
  // The negative pid sends the signal to the child's process group, so it reaches every process
  // the render started.
  kill(-pid_, SIGTERM);
}

nlohmann::json RenderRun::Status() const {
  const std::lock_guard lock(mutex_);
  nlohmann::json status = {{"running", running_}, {"cancelled", cancelled_}, {"progress", log_.progress},
                           {"lines", log_.lines}, {"wrote", log_.wrote},     {"exit_code", nullptr}};
  if (exit_code_) status["exit_code"] = *exit_code_;
  return status;
}

void RenderRun::Follow(int out_fd, int err_fd) {
  std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  std::array<std::string, 2> partial;
  std::array<char, 4096> buffer{};
  int open = 2;
  while (open > 0) {
    // A poll error other than EINTR stops the reading, and the code goes on to reap the child.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      // A read of 0 at end of file, or an error, retires the slot: poll ignores a negative fd, so
      // the loop ends once both pipes are done.
      if (got <= 0) {
        fds[i].fd = -1;
        --open;
        continue;
      }
      partial[i].append(buffer.data(), size_t(got));
      for (size_t end; (end = partial[i].find('\n')) != std::string::npos;) {
        // The lock is taken per line, so Status sees progress while the render runs.
        const std::lock_guard lock(mutex_);
        TakeRenderLine(log_, partial[i].substr(0, end), i == 1);
        partial[i].erase(0, end + 1);
      }
    }
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  const std::lock_guard lock(mutex_);
  // Trailing text without a final newline is still taken; empty rests are ignored by
  // TakeRenderLine.
  for (size_t i = 0; i < partial.size(); ++i) TakeRenderLine(log_, partial[i], i == 1);
  // A signalled render reports 128 plus the signal, so SIGTERM (15) gives 143; any other status
  // gives 128.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  running_ = false;
  pid_ = -1;
}

} // namespace ravelline_render
