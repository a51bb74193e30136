#include "tools/ravelline_render/studio/scene_file_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/base/unique_fd.h"

namespace ravelline_render {

std::filesystem::path BackupPath(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  backup += ".bak";
  return backup;
}

std::optional<std::string> ReadWholeText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

void SaveSceneText(const std::filesystem::path& path, const std::string& text,
                   const std::optional<std::string>& known) {
  const std::string shown = minihost::ShownName(path.string());
  const std::optional<std::string> on_disk = ReadWholeText(path);
  if (on_disk != known)
    throw InputError(shown +
                     ": the file changed on disk since the studio loaded it; nothing was written (reload it, "
                     "or save under another name)");
  std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  if (path.parent_path().empty()) temporary = "." + path.filename().string() + ".XXXXXX";
  const UniqueFd fd(mkstemp(temporary.data()));
  const auto fail = [&](const std::string& what) {
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    throw InputError(shown + ": " + what + ": " + reason + "; nothing was written");
  };
  if (fd.get() < 0) throw InputError(shown + ": cannot write beside it: " + std::strerror(errno));
  for (size_t written = 0; written < text.size();) {
    const ssize_t n = write(fd.get(), text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write the new version");
    written += size_t(n);
  }
  if (fsync(fd.get()) != 0) fail("cannot write the new version");
  std::error_code ec;
  if (on_disk) {
    std::filesystem::copy_file(path, BackupPath(path), std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      errno = ec.value();
      fail("cannot keep the previous version as " + minihost::ShownName(BackupPath(path).string()));
    }
    // The new file keeps the old one's permissions.
    const auto permissions = std::filesystem::status(path, ec).permissions();
    if (!ec) fchmod(fd.get(), static_cast<mode_t>(permissions));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot put the new version in place");
}

} // namespace ravelline_render
