/*
 * Saves the studio's scene file in a guarded way. First it compares the disk text with the text
 * the caller last knew and refuses when they differ. Then it keeps the disk version as a backup,
 * and only after that replaces the file. Both writes go through WriteFileAtomically, whose
 * returned failure text becomes an InputError.
 */
#include "tools/ravelline_render/studio/scene_file_guard.h"

#include <fstream>
#include <sstream>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/atomic_file.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {

std::filesystem::path BackupPath(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  // += appends to the whole name, unlike replace_extension, so "title.json" keeps its ".json".
  backup += ".bak";
  return backup;
}

std::optional<std::string> ReadWholeText(const std::filesystem::path& path) {
  // Binary mode keeps the bytes exactly as stored, so the comparison with the known text sees
  // every change.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  // An empty file gives an empty text, not none.
  return text.str();
}

void SaveSceneText(const std::filesystem::path& path, const std::string& text,
                   const std::optional<std::string>& known) {
  const std::string shown = minihost::ShownName(path.string());
  const std::optional<std::string> on_disk = ReadWholeText(path);
  // Two nones pass this check: the file is absent and was expected to be.
  if (on_disk != known)
    throw InputError(shown +
                     ": the file changed on disk since the studio loaded it; nothing was written (reload it, "
                     "or save under another name)");
  // The backup is the version on disk, kept before anything else is written.
  if (on_disk) {
    // The backup is written before the scene file, so a failed scene write still leaves the
    // untouched original plus a copy of it.
    if (const auto failure = WriteFileAtomically(BackupPath(path), *on_disk))
      throw InputError(shown + ": cannot keep the previous version as " +
                       minihost::ShownName(BackupPath(path).string()) + ": " + *failure + "; nothing was written");
  }
  if (const auto failure = WriteFileAtomically(path, text))
    throw InputError(shown + ": " + *failure + "; nothing was written");
}

} // namespace ravelline_render
