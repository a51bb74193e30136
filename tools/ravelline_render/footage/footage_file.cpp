/*
 * Checks and opens footage files, turning each failure into a FootageSourceError with a short
 * reason. Both entry points stat the path first, so a folder or a pipe is rejected before fopen or
 * access is tried on it.
 */
#include "tools/ravelline_render/footage/footage_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/ravelline_render/footage/footage_source_error.h"

namespace ravelline_render {
namespace {

[[noreturn]] void ThrowErrno(int error) {
  // ENOENT and ENOTDIR get plain reasons of their own; any other errno, such as EACCES, is given
  // through strerror.
  if (error == ENOENT) throw FootageSourceError("no such file");
  if (error == ENOTDIR) throw FootageSourceError("no such file (a part of its path is not a folder)");
  throw FootageSourceError(std::string("cannot read the file: ") + std::strerror(error));
}

void CheckRegularFile(const std::filesystem::path& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file passes and a broken link fails with
  // ENOENT.
  if (stat(path.c_str(), &info) != 0) ThrowErrno(errno);
  if (S_ISDIR(info.st_mode)) throw FootageSourceError("a folder, not a file");
  if (!S_ISREG(info.st_mode)) throw FootageSourceError("not a regular file");
}

} // namespace

FilePtr OpenFootageFile(const std::filesystem::path& path) {
  CheckRegularFile(path);
  FilePtr file(std::fopen(path.c_str(), "rbe")); // e: close-on-exec, so no ffmpeg inherits it
  // errno here is the one fopen set, e.g. EACCES for a file without read permission.
  if (!file) ThrowErrno(errno);
  return file;
}

void CheckFootageFile(const std::filesystem::path& path) {
  CheckRegularFile(path);
  // The file is only checked, not opened, since another program reads it; access reports EACCES
  // through the same reasons.
  if (access(path.c_str(), R_OK) != 0) ThrowErrno(errno);
}

} // namespace ravelline_render
