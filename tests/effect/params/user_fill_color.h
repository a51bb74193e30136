// The fill colour the user picks in the parameter tests, as the colour
// parameter holds it (alpha, red, green, blue): opaque blue.
#pragma once

#include <vector>

namespace ravelline_test {

inline const std::vector<double> kUserBlue{255, 0, 0, 255};

} // namespace ravelline_test
