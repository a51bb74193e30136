// Windows test programs write their output in binary mode. In text mode the C
// runtime turns every "\n" into "\r\n", and the test list that ctest reads on
// the build machine (--gtest_list_tests) would end every name in "\r".
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

const bool kBinaryOutput = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

} // namespace
