/*
 * Replaces a file whole: the text goes into a uniquely named hidden file beside the target, takes
 * the old file's mode, is synced and closed, and is then renamed over the target. Each failing
 * step removes the temporary file and returns a message built from errno. Success returns no
 * value.
 */
#include "tools/ravelline_render/base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/ravelline_render/base/unique_fd.h"

namespace ravelline_render {
namespace {

// A new hidden file in the target's own folder (the rename stays on one file
// system), created as any new file is, so the umask applies.
UniqueFd CreateTemporary(const std::filesystem::path& path, std::string& name) {
  // This counter is shared by all calls and threads, so two writers in one process never pick the
  // same name. The pid in the name separates processes.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(getpid()) + "-" +
                                  std::to_string(counter++) + ".partial"))
               .string();
    UniqueFd fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    // Only a name that is already taken is retried with the next counter value. Any other failure
    // ends the search at once, leaving errno set for the caller's message.
    if (fd || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

} // namespace

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
  std::string temporary;
  UniqueFd fd = CreateTemporary(path, temporary);
  if (!fd) return "cannot write beside it: " + std::string(std::strerror(errno));
  const auto fail = [&](const char* what) -> std::optional<std::string> {
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    return std::string(what) + ": " + reason;
  };
  for (size_t written = 0; written < text.size();) {
    const ssize_t n = write(fd.get(), text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns zero sets no errno, so EIO gives the message a reason.
      if (n == 0) errno = EIO;
      return fail("cannot write the new version");
    }
    written += size_t(n);
  }
  struct stat old_file {};
  if (stat(path.c_str(), &old_file) == 0 && fchmod(fd.get(), old_file.st_mode & 07777) != 0)
    return fail("cannot give the new version the old one's permissions");
  if (fsync(fd.get()) != 0 || close(fd.Release()) != 0) return fail("cannot write the new version");
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot put the new version in place");
  return std::nullopt;
}

} // namespace ravelline_render
