/*
 * Turns the stream into whole lines: pieces from any thread collect in one line buffer under a
 * mutex. A piece ending in a line break sends the line to the target with its control characters
 * escaped, then flushes. The destructor writes any rest.
 */
#include "tools/ravelline_render/output/message_writer.h"

#include <string_view>

#include "minihost/shown_text.h"

namespace ravelline_render {

// The base gets no buffer because lines_ is built only after it; rdbuf then points the stream at
// it.
MessageWriter::MessageWriter(std::ostream& target) : std::ostream(nullptr), lines_(target) { rdbuf(&lines_); }

MessageWriter::~MessageWriter() { lines_.WriteRest(); }

void MessageWriter::Lines::Take(const char* text, size_t size) {
  if (size == 0) return;
  // A line break inside a piece is part of a name or a value; the one at its
  // end closes the line.
  const bool ends_line = text[size - 1] == '\n';
  line_.append(text, ends_line ? size - 1 : size);
  if (!ends_line) return;
  target_ << minihost::EscapedControls(line_) << '\n' << std::flush;
  line_.clear();
}

MessageWriter::Lines::int_type MessageWriter::Lines::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  std::lock_guard lock(mutex_);
  Take(&c, 1);
  return ch;
}

std::streamsize MessageWriter::Lines::xsputn(const char* text, std::streamsize size) {
  std::lock_guard lock(mutex_);
  Take(text, size_t(size));
  return size;
}

int MessageWriter::Lines::sync() {
  std::lock_guard lock(mutex_);
  target_.flush();
  return 0;
}

void MessageWriter::Lines::WriteRest() {
  std::lock_guard lock(mutex_);
  if (!line_.empty()) target_ << minihost::EscapedControls(line_) << std::flush;
  line_.clear();
}

} // namespace ravelline_render
