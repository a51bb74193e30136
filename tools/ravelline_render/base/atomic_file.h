// Small files that a reader must see whole: a scene saved over its old
// version, an output's record, a farm's plan. The new text goes into a
// temporary file beside the target, is synced, and then takes the target's
// name, so a crash, a full disk or a signal leaves the old file or the new
// one, never a part of either.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ravelline_render {

// Writes `text` to `path` atomically. A file already at `path` gives the new
// one its permissions. On a failure the temporary file is removed, `path` is
// untouched, and the answer says which step failed and why ("cannot write
// the new version: No space left on device"); none on success.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

} // namespace ravelline_render
