// Parameter texts reach the host as GBK (code page 936) bytes; the tool shows
// them as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ravelline_render {

// Converts GBK bytes to UTF-8. A byte that starts no valid GBK character
// becomes U+FFFD. Throws std::runtime_error if the converter is unavailable.
std::string GbkToUtf8(std::string_view gbk);

} // namespace ravelline_render
