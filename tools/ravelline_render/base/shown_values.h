// A user's words and numbers as the tool's messages show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// "1-3, 5" for the numbers, ascending: runs of consecutive ones joined. After
// `most_runs` runs the rest is left out as ", ...".
std::string NumberRanges(const std::vector<size_t>& numbers, size_t most_runs = SIZE_MAX);

} // namespace ravelline_render
