// Reading a file the user named (a scene, a data file) whole, with a bound on
// its size, so that a file too large for the tool is refused before it fills
// memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace ravelline_render {

// The bytes of the file at `path`. Throws InputError "<place>: cannot open the
// <kind>", "<place>: the <kind> is larger than <max_bytes> bytes" or
// "<place>: cannot read the <kind>".
std::string ReadInputFile(const std::filesystem::path& path, std::size_t max_bytes, const std::string& place,
                          const std::string& kind);

} // namespace ravelline_render
