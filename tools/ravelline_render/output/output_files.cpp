/*
 * Names frame files and checks output paths before anything is made. Frame names are parsed back
 * to numbers only when they match FramePath's own spelling, so FramesPast finds leftover frames of
 * an earlier, longer render and RemoveFrames deletes them by rebuilding each path. The checks walk
 * up to the nearest existing folder or probe a file with open, and report through InputError with
 * paths quoted by ShownName.
 */
#include "tools/ravelline_render/output/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/png_output.h"

namespace ravelline_render {
namespace {

constexpr std::string_view kFramePrefix = "frame_";
constexpr std::string_view kFrameSuffix = ".png";
constexpr size_t kFrameDigits = 5;

// Absolute and lexically tidied, without touching the disk; when the absolute form cannot be had,
// the path as given is tidied instead.
std::filesystem::path Normal(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return (ec ? path : absolute).lexically_normal();
}

bool SameDirectory(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::filesystem::path x = Normal(a), y = Normal(b);
  // "out/" and "out" are one folder.
  if (!x.has_filename()) x = x.parent_path();
  if (!y.has_filename()) y = y.parent_path();
  return x == y;
}

} // namespace

std::optional<int> FrameNumberOfName(std::string_view name) {
  if (!name.starts_with(kFramePrefix) || !name.ends_with(kFrameSuffix)) return std::nullopt;
  const std::string_view digits =
      name.substr(kFramePrefix.size(), name.size() - kFramePrefix.size() - kFrameSuffix.size());
  // Five digits at least, as FramePath pads; nine at most keeps the number within an int
  // (999999999).
  if (digits.size() < kFrameDigits || digits.size() > 9) return std::nullopt;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  // Exactly the name the tool gives that number: no other padding.
  if (number < 1 || FramePath("", number).string() != name) return std::nullopt;
  return number;
}

std::vector<int> FramesPast(const std::filesystem::path& dir, int last) {
  std::vector<int> frames;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  // Stops at the first error, so a missing dir gives an empty list; an entry whose type cannot be
  // read is only skipped.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto number = FrameNumberOfName(it->path().filename().string());
    std::error_code type_ec;
    if (number && *number > last && it->is_regular_file(type_ec)) frames.push_back(*number);
  }
  // Directory order is unspecified, hence the sort.
  std::sort(frames.begin(), frames.end());
  return frames;
}

void RemoveFrames(const std::filesystem::path& dir, const std::vector<int>& frames) {
  for (int frame : frames) {
    const std::filesystem::path file = FramePath(dir, frame);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) throw RenderError("cannot remove " + minihost::ShownName(file.string()) + ": " + ec.message());
  }
}

void CheckDirectoryCanBeMade(const std::filesystem::path& dir, const std::string& option) {
  const std::string head = option + " " + minihost::ShownName(dir.string()) + ": cannot make the output directory";
  std::error_code ec;
  std::filesystem::path existing = Normal(dir);
  while (!std::filesystem::exists(existing, ec) && existing.has_relative_path()) existing = existing.parent_path();
  if (!std::filesystem::is_directory(existing, ec)) {
    // When the path itself exists but is no directory, a file of its name blocks it; otherwise an
    // ancestor does.
    if (SameDirectory(existing, dir)) throw InputError(head + ": a file of that name is in the way");
    throw InputError(head + ": " + minihost::ShownName(existing.string()) + " is a file, not a directory");
  }
  if (SameDirectory(existing, dir)) return; // there already
  // Making an entry needs write permission on the folder, and reaching it needs search permission.
  if (access(existing.c_str(), W_OK | X_OK) != 0)
    throw InputError(head + ": " + minihost::ShownName(existing.string()) + ": " + std::strerror(errno));
}

void MakeDirectory(const std::filesystem::path& dir, const std::string& option) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Both the error and a final directory test decide; with no error code, the message says a file
  // is in the way.
  if (ec || !std::filesystem::is_directory(dir))
    throw InputError(option + " " + minihost::ShownName(dir.string()) + ": cannot make the output directory" +
                     (ec ? ": " + ec.message() : std::string(": a file of that name is in the way")));
}

void CheckFileCanBeWritten(const std::filesystem::path& file, const std::string& option, const std::string& what,
                           const std::vector<std::filesystem::path>& made_dirs) {
  const std::string head = option + " " + minihost::ShownName(file.string()) + ": cannot write " + what;
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) throw InputError(head + ": it is a directory");
  if (std::filesystem::exists(file, ec)) {
    // Opening for writing tests permission without truncating or changing the file.
    const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw InputError(head + ": " + std::strerror(errno));
    close(fd);
    return;
  }
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::exists(folder, ec)) {
    // A folder the run makes first cannot be probed yet and counts as writable.
    const bool made = std::any_of(made_dirs.begin(), made_dirs.end(),
                                  [&](const std::filesystem::path& dir) { return SameDirectory(dir, folder); });
    if (made) return;
    throw InputError(head + ": no directory " + minihost::ShownName(folder.string()));
  }
  if (!std::filesystem::is_directory(folder, ec))
    throw InputError(head + ": " + minihost::ShownName(folder.string()) + " is not a directory");
  // O_EXCL makes the probe create a new file and never open one that appeared meanwhile; it is
  // unlinked right after.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw InputError(head + ": " + std::strerror(errno));
  close(fd);
  unlink(file.c_str());
}

} // namespace ravelline_render
