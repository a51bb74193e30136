/*
 * Low-level descriptor helpers: MakePipe wraps a new close-on-exec pipe in two UniqueFd owners,
 * and the read and write helpers loop over partial transfers, restarting calls interrupted by a
 * signal.
 */
#include "tools/ravelline_render/base/unique_fd.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {

Pipe MakePipe() {
  int fds[2];
  // O_CLOEXEC is set as the pipe is made, so a program started by exec inherits neither end.
  if (pipe2(fds, O_CLOEXEC) != 0) throw RenderError(std::string("cannot make a pipe: ") + std::strerror(errno));
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    size -= size_t(written);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the input ended before `size` bytes arrived, so the call fails like an error
    // does.
    if (got <= 0) return false;
    at += got;
    size -= size_t(got);
  }
  return true;
}

std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, size_t(got));
  }
}

} // namespace ravelline_render
