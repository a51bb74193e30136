// How a message shows text that came from outside: a file name, a font, a key
// or a value someone typed, bytes read from a module file. Whatever the text
// holds, the message stays one line and says exactly what the text was.
//
// The escapes are JSON's, so a key shown in a message can be pasted back into
// a scene file: \" \\ \b \f \n \r \t, and \u00XX for the other control
// characters (U+0000 to U+001F, U+007F to U+009F), \u2028 and \u2029 for the
// line and paragraph separators. Bytes that are not UTF-8 become U+FFFD; every
// other character, UTF-8 included, stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace minihost {

// The text with the escapes above applied. This is the one escaping every
// message uses; the forms below wrap it.
std::string EscapedText(std::string_view text);

// A finished line of a message with what EscapedText escapes but quotes and
// backslashes, which the message wrote itself: the last guard of a line that
// goes to a person, for text that its message forgot to quote.
std::string EscapedControls(std::string_view line);

// The text quoted and escaped: "No\nSuch Font". Text longer than `limit`
// bytes is cut on a character boundary and ends in "...".
std::string QuotedText(std::string_view text, size_t limit = std::string_view::npos);

// A name (a file path, a program) as it is when it needs no escape but a
// backslash, so that plain and Windows paths read as typed; quoted and
// escaped otherwise, and when it is empty.
std::string ShownName(std::string_view text);

} // namespace minihost
