// Build step: writes the property list bytes to the file named on the command line.
#include <cstdio>

#include "host/pipl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pipl_writer OUTPUT\n");
    return 2;
  }
  const auto bytes = ravelline::BuildPropertyList();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return (std::fclose(file) == 0 && written) ? 0 : 1;
}
