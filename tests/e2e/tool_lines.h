// The messages among what the tool wrote on its standard error.
#pragma once

#include <sstream>
#include <string>

namespace ravelline_test {

// The lines of `err` that the tool wrote as messages ("ravelline-render: ..."),
// without the progress lines between them.
inline std::string ToolLines(const std::string& err) {
  std::istringstream lines(err);
  std::string said;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ravelline-render: ", 0) == 0) said += line + "\n";
  }
  return said;
}

} // namespace ravelline_test
