/*
 * Reads the file in 64 KiB blocks and throws InputError as soon as the total passes max_bytes, so
 * memory stays near max_bytes plus one block.
 */
#include "tools/ravelline_render/base/input_file.h"

#include <fstream>

#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {

std::string ReadInputFile(const std::filesystem::path& path, std::size_t max_bytes, const std::string& place,
                          const std::string& kind) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw InputError(place + ": cannot open the " + kind);
  std::string text;
  char buffer[65536];
  // The gcount test keeps the last partial block, where read fails at end of file but has still
  // delivered bytes.
  while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0) {
    text.append(buffer, size_t(file.gcount()));
    if (text.size() > max_bytes)
      throw InputError(place + ": the " + kind + " is larger than " + std::to_string(max_bytes) + " bytes");
  }
  if (file.bad()) throw InputError(place + ": cannot read the " + kind);
  return text;
}

} // namespace ravelline_render
