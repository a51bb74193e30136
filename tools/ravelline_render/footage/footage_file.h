// Footage files opened for reading, with the reason when they cannot be: a
// missing file, a folder, something that is not a regular file (a pipe would
// block the render), a file the tool may not read.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace ravelline_render {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` for reading. Throws FootageSourceError with the reason.
FilePtr OpenFootageFile(const std::filesystem::path& path);

// Throws FootageSourceError unless `path` is a regular file this process can
// read (for files another program reads, such as a video).
void CheckFootageFile(const std::filesystem::path& path);

} // namespace ravelline_render
