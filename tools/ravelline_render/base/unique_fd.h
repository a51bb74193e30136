// A file descriptor that is closed when its owner goes: pipes to ffmpeg and
// to render workers, captured output.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>

namespace ravelline_render {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up: the caller closes it.
  int Release() { return std::exchange(fd_, -1); }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Both ends of a pipe, close-on-exec. Throws RenderError.
struct Pipe {
  UniqueFd read;
  UniqueFd write;
};
Pipe MakePipe();

// Writes all of `data`, retrying after interruptions. False on an error
// (errno tells which; EPIPE when the reader has gone).
bool WriteAll(int fd, const void* data, size_t size);
// Reads exactly `size` bytes. False at the end of the input before that, or
// on an error.
bool ReadAll(int fd, void* data, size_t size);
// Everything `fd` gives until its end (or an error); EINTR is retried.
std::string ReadToEnd(int fd);

} // namespace ravelline_render
