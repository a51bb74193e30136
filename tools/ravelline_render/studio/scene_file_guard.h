// The studio's scene file on disk: written atomically with the previous
// version kept, and never over an edit made elsewhere since the page loaded
// the file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ravelline_render {

// The backup of `path`: "title.json" keeps its previous version as "title.json.bak".
std::filesystem::path BackupPath(const std::filesystem::path& path);

// The file's whole text, or none when it cannot be read.
std::optional<std::string> ReadWholeText(const std::filesystem::path& path);

// Writes `text` to `path` through a temporary file in the same folder that
// takes the name when it is whole and on disk; the file that was there is
// copied to BackupPath(path) first. Refuses, writing nothing, when the
// file's text is not `known` any more (none: the file must not exist).
// Throws InputError naming the file.
void SaveSceneText(const std::filesystem::path& path, const std::string& text, const std::optional<std::string>& known);

} // namespace ravelline_render
