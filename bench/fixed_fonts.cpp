// The benchmarks lay text out with the same fonts as the tests, whatever else
// the machine has installed, so that their figures compare from machine to
// machine. A FONTCONFIG_FILE set by the caller is kept.
#include <cstdlib>

namespace {

const bool kFontSetChosen = [] { return setenv("FONTCONFIG_FILE", RAVELLINE_FONTS_CONF, 0) == 0; }();

} // namespace
