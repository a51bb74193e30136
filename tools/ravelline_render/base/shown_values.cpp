#include "tools/ravelline_render/base/shown_values.h"

#include <cstdio>

#include "minihost/shown_text.h"

namespace ravelline_render {

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.10g", value);
  return text;
}

std::string QuotedText(std::string_view text) { return minihost::QuotedText(text, kQuotedTextLimit); }

std::string ShownText(std::string_view text) {
  bool plain = !text.empty() && text.size() <= kQuotedTextLimit;
  for (char c : text) plain = plain && c > ' ' && c < 0x7F && c != '"' && c != '\\';
  return plain ? std::string(text) : QuotedText(text);
}

} // namespace ravelline_render
