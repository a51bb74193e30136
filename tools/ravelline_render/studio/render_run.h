// The page's render button: the full render of the scene (or the batch of
// its rows) as the command line runs it, in a child process of the tool, so
// that the studio keeps answering the page while it runs. Its progress
// lines, its messages and the paths it wrote are kept for the page; Cancel
// stops it as Ctrl-C stops a render (its own unwinding removes unfinished
// files and says what it kept).
#pragma once

#include <sys/types.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ravelline_render {

// What the render has said so far, line by line.
struct RenderRunLog {
  std::string progress;           // the last progress line: "frame 12 of 90, 8.4 frames/s, 0:09 left"
  std::vector<std::string> lines; // its other lines: warnings, errors, the stop line
  std::vector<std::string> wrote; // "wrote out/title/frame_00001.png ... out/title/frame_00090.png"
};

// Sorts a line the render wrote on its standard error (`error` true) or
// output into the log.
void TakeRenderLine(RenderRunLog& log, const std::string& line, bool error);

class RenderRun {
 public:
  RenderRun() = default;
  // Stops a render still running and waits for its end.
  ~RenderRun();
  RenderRun(const RenderRun&) = delete;
  RenderRun& operator=(const RenderRun&) = delete;

  // Starts `argv` (argv[0] the tool) in the studio's working folder; false
  // when a render runs already.
  // Throws RenderError when it cannot start.
  bool Start(const std::vector<std::string>& argv);
  // Sends SIGTERM to the render; nothing when none runs.
  void Cancel();
  // {"running", "cancelled", "progress", "lines", "wrote", "exit_code"}.
  nlohmann::json Status() const;

 private:
  void Follow(int out_fd, int err_fd);

  mutable std::mutex mutex_;
  std::thread follower_;
  pid_t pid_ = -1;
  bool running_ = false;
  bool cancelled_ = false;
  RenderRunLog log_;
  std::optional<int> exit_code_;
};

} // namespace ravelline_render
