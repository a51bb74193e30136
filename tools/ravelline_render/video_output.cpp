/*
 * Encodes rendered frames as mp4 or gif by starting ffmpeg through posix_spawn and writing raw
 * rgb24 frames into a pipe on its standard input. The VideoWriter constructor fixes the frame size
 * and starts the process. WriteFrame converts each world into a reused buffer with FrameToRgb24
 * and writes all of it. Finish closes the pipe, waits, and removes the output if ffmpeg did not
 * exit with 0. A writer destroyed without Finish also closes and waits, then deletes the file.
 * CloseAndWait resets pid_, so the close and wait happen only once.
 */
#include "tools/ravelline_render/video_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/png_output.h"
#include "tools/ravelline_render/scene_json.h"
#include "tools/ravelline_render/tool_errors.h"

extern char** environ;

namespace ravelline_render {
namespace {

// Ties the file actions to scope, so they are destroyed on every way out of the constructor,
// including the throw after a failed spawn.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

} // namespace

std::string_view VideoExtension(VideoFormat format) {
  switch (format) {
  case VideoFormat::kMp4:
    return "mp4";
  case VideoFormat::kGif:
    return "gif";
  default:
    return "";
  }
}

std::string FindProgram(std::string_view name, std::string_view path_list) {
  size_t start = 0;
  // The test uses <= so the entry after the last colon is also tried. For "/usr/bin:/bin" it tries
  // /usr/bin, then /bin, then stops once start reaches size + 1.
  while (start <= path_list.size()) {
    const size_t colon = std::min(path_list.find(':', start), path_list.size());
    std::string dir(path_list.substr(start, colon - start));
    start = colon + 1;
    if (dir.empty()) continue; // an empty entry would mean the working directory: not searched
    const std::string candidate = dir + "/" + std::string(name);
    struct stat info {};
    // The stat and S_ISREG check come first so that a directory, which can also pass X_OK, is not
    // returned.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

VideoSize VideoFrameSize(VideoFormat format, int width, int height) {
  // Odd sides are rounded up to even, for example 101x75 becomes 102x76, because yuv420p halves
  // chroma in both directions.
  if (format == VideoFormat::kMp4) return {(width + 1) / 2 * 2, (height + 1) / 2 * 2};
  return {width, height};
}

std::vector<std::string> FfmpegArguments(VideoFormat format, const std::filesystem::path& output, VideoSize size,
                                         double frame_rate) {
  std::vector<std::string> args{"-hide_banner",
                                "-loglevel",
                                "error",
                                "-nostdin",
                                "-y",
                                "-f",
                                "rawvideo",
                                "-pix_fmt",
                                "rgb24",
                                "-s",
                                std::to_string(size.width) + "x" + std::to_string(size.height),
                                "-framerate",
                                NumberText(frame_rate),
                                "-i",
                                "pipe:0",
                                "-an"};
  if (format == VideoFormat::kMp4) {
    for (const char* a :
         {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-movflags", "+faststart"})
      args.emplace_back(a);
  } else {
    // Splits the input, builds one palette from all frames, and applies it; -loop 0 makes the gif
    // repeat without end.
    for (const char* a : {"-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse", "-loop", "0"}) args.emplace_back(a);
  }
  // The file protocol, by name: a path is never read as an option or a protocol.
  args.push_back("file:" + std::filesystem::absolute(output).string());
  return args;
}

void FrameToRgb24(const PF_EffectWorld& world, VideoSize size, std::vector<std::uint8_t>& rgb) {
  // The whole buffer starts at zero, so padded columns and rows stay black; world pixels beyond
  // size are skipped.
  rgb.assign(size_t(size.width) * size_t(size.height) * 3, 0);
  const int width = std::min<int>(size.width, world.width);
  const int height = std::min<int>(size.height, world.height);
  for (int y = 0; y < height; ++y) {
    const PF_Pixel8* in = minihost::PixelRow8(world, y);
    std::uint8_t* out = rgb.data() + size_t(y) * size_t(size.width) * 3;
    for (int x = 0; x < width; ++x) {
      out[3 * x + 0] = PremultipliedChannel(in[x].red, in[x].alpha);
      out[3 * x + 1] = PremultipliedChannel(in[x].green, in[x].alpha);
      out[3 * x + 2] = PremultipliedChannel(in[x].blue, in[x].alpha);
    }
  }
}

VideoWriter::VideoWriter(const std::string& ffmpeg, VideoFormat format, std::filesystem::path output, int width,
                         int height, double frame_rate)
    : output_(std::move(output)), size_(VideoFrameSize(format, width, height)) {
  int fds[2];
  // O_CLOEXEC keeps ffmpeg from inheriting the write end, or it would never see end of input; its
  // stdin comes from the dup2, which clears the flag on that copy.
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw RenderError(std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno));
  std::vector<std::string> args = FfmpegArguments(format, output_, size_, frame_rate);
  args.insert(args.begin(), ffmpeg);
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay alive until posix_spawn returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  FileActions actions;
  posix_spawn_file_actions_adddup2(&actions.actions, fds[0], STDIN_FILENO);
  const int spawn_error = posix_spawn(&pid_, ffmpeg.c_str(), &actions.actions, nullptr, argv.data(), environ);
  // The parent drops its read end at once, so after ffmpeg exits, writes fail instead of blocking.
  close(fds[0]);
  if (spawn_error != 0) {
    close(fds[1]);
    pid_ = -1;
    throw RenderError("cannot start " + ffmpeg + ": " + std::strerror(spawn_error));
  }
  pipe_fd_ = fds[1];
}

VideoWriter::~VideoWriter() {
  // A pid_ below zero means Finish has already run.
  if (pid_ < 0) return;
  CloseAndWait();
  std::error_code ec;
  std::filesystem::remove(output_, ec); // unfinished: no half-written video stays behind
}

void VideoWriter::WriteFrame(const PF_EffectWorld& world) {
  FrameToRgb24(world, size_, rgb_);
  const std::uint8_t* data = rgb_.data();
  size_t left = rgb_.size();
  while (left > 0) {
    // Pipe writes can be partial, so the loop moves past what was written and goes on.
    const ssize_t written = write(pipe_fd_, data, left);
    if (written < 0 && errno == EINTR) continue;
    // Zero bytes or an error other than EINTR ends the frame; a dead ffmpeg shows up here as
    // EPIPE.
    if (written <= 0)
      throw RenderError("ffmpeg stopped reading frames for " + output_.string() + ": " + std::strerror(errno));
    data += written;
    left -= size_t(written);
  }
}

void VideoWriter::Finish() {
  const int status = CloseAndWait();
  // Only a normal exit with code 0 keeps the file; a nonzero code or a signal removes it.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::error_code ec;
  std::filesystem::remove(output_, ec);
  throw RenderError("ffmpeg failed to write " + output_.string() +
                    (WIFEXITED(status) ? " (exit code " + std::to_string(WEXITSTATUS(status)) + ")"
                                       : std::string(" (stopped by a signal)")));
}

int VideoWriter::CloseAndWait() {
  if (pipe_fd_ >= 0) close(pipe_fd_);
  pipe_fd_ = -1;
  int status = 0;
  // waitpid is retried only when a signal interrupts it.
  while (pid_ >= 0 && waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // With pid_ at -1, the destructor does nothing after Finish.
  pid_ = -1;
  return status;
}

} // namespace ravelline_render
