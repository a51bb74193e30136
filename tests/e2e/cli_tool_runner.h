// Runs the built ravelline-render as a child process with an argument vector
// (no shell) and collects its exit code and output; gives each test a fresh
// directory of its own.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/ravelline_render/output/video_output.h"

extern char** environ;

namespace ravelline_test {

struct ToolRun {
  int exit_code = -1; // -1: did not exit normally
  std::string out;
  std::string err;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A directory under the system's temporary directory, removed with its contents.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelline-cli-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::filesystem::path path_;
};

// The tool started as a child process, its output going to files in a scratch
// directory; Wait() collects what it wrote and how it ended.
class StartedTool {
 public:
  StartedTool(pid_t pid, std::filesystem::path out_file, std::filesystem::path err_file)
      : pid_(pid), out_file_(std::move(out_file)), err_file_(std::move(err_file)) {}
  ~StartedTool() {
    if (pid_ > 0) Wait();
  }
  StartedTool(const StartedTool&) = delete;
  StartedTool& operator=(const StartedTool&) = delete;

  pid_t pid() const { return pid_; }
  // Waits while the tool runs until what it has written to stderr so far
  // holds `text`, for `limit` at most. True when it does.
  bool WaitForErr(const std::string& text, std::chrono::seconds limit) const {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (ReadWholeFile(err_file_).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  ToolRun Wait() {
    ToolRun run;
    if (pid_ <= 0) return run;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWholeFile(out_file_);
    run.err = ReadWholeFile(err_file_);
    return run;
  }

 private:
  pid_t pid_;
  std::filesystem::path out_file_;
  std::filesystem::path err_file_;
};

// Starts the tool with `args`. `path_env`, when not null, replaces PATH in the
// child's environment. Output goes through files in `scratch`. The pid is
// -1 when it could not start.
inline StartedTool StartToolWithPath(const std::vector<std::string>& args, const ScratchDir& scratch,
                                     const std::string* path_env) {
  static int run_counter = 0;
  const std::string tag = std::to_string(++run_counter);
  const std::filesystem::path out_file = scratch / ("stdout-" + tag);
  const std::filesystem::path err_file = scratch / ("stderr-" + tag);

  std::vector<std::string> argv_text{RAVELLINE_RENDER_TOOL};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    if (path_env && std::string(*e).rfind("PATH=", 0) == 0) continue;
    env_text.emplace_back(*e);
  }
  if (path_env) env_text.push_back("PATH=" + *path_env);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The tool starts with the stop signals' default actions, whatever this
  // process was started with (a shell's background job ignores SIGINT).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int stop : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, stop);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return StartedTool(spawned == 0 ? pid : -1, out_file, err_file);
}

inline StartedTool StartTool(const std::vector<std::string>& args, const ScratchDir& scratch) {
  return StartToolWithPath(args, scratch, nullptr);
}
inline StartedTool StartTool(const std::vector<std::string>& args, const ScratchDir& scratch,
                             const std::string& path_env) {
  return StartToolWithPath(args, scratch, &path_env);
}

// Runs the tool with `args` to its end (see StartTool).
inline ToolRun RunTool(const std::vector<std::string>& args, const ScratchDir& scratch) {
  return StartTool(args, scratch).Wait();
}
inline ToolRun RunTool(const std::vector<std::string>& args, const ScratchDir& scratch, const std::string& path_env) {
  return StartTool(args, scratch, path_env).Wait();
}

// Expects no farm folder (.ravelline-farm-*) left anywhere under `dir`.
inline void ExpectNoFarmFolder(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".ravelline-farm"), std::string::npos) << entry.path();
}

inline std::string Example(const std::string& name) { return std::string(RAVELLINE_SOURCE_DIR) + "/examples/" + name; }

// The name of frame `frame`'s file: frame_00001.png, ...
inline std::string FrameName(int frame) {
  char name[32];
  std::snprintf(name, sizeof(name), "frame_%05d.png", frame);
  return name;
}

// The PNG files in `dir`, by name.
inline std::vector<std::string> PngFiles(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Files whose names say they were left unfinished (".partial").
inline std::vector<std::string> UnfinishedFiles(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".partial") != std::string::npos)
      names.push_back(entry.path().filename().string());
  }
  return names;
}

inline std::string FfmpegOnPath() {
  const char* path = std::getenv("PATH");
  return ravelline_render::FindProgram("ffmpeg", path != nullptr ? path : "");
}

} // namespace ravelline_test
