// A user's words and numbers as the tool's messages show them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ravelline_render {

// The longest user text a message shows as it is; a longer one is cut.
constexpr size_t kQuotedTextLimit = 40;

// A number the way messages and ranges show it: "0.5", "100", "-1000".
std::string NumberText(double value);
// A user's key or text, quoted, escaped (minihost/shown_text.h) and cut to a
// readable length.
std::string QuotedText(std::string_view text);
// The text as it is when it is short plain ASCII without spaces or quotes
// ("95-100"), QuotedText otherwise.
std::string ShownText(std::string_view text);

} // namespace ravelline_render
