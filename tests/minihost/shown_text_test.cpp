// Text from outside shown in a message: escaped so that the message stays one
// line and says exactly what the text was, plain text left as typed.
#include "minihost/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace minihost {
namespace {

struct EscapeCase {
  const char* what;
  std::string text;
  std::string escaped; // JSON's escapes, as a scene file would write the text
};

// The zero-byte row builds its string with an explicit length of 3, since a literal would end at
// the \0.
const EscapeCase kEscapeCases[] = {
    {"plain text", "DejaVu Sans-Bold 12.5", "DejaVu Sans-Bold 12.5"},
    {"empty text", "", ""},
    {"a line break", "no\nsuch.json", "no\\nsuch.json"},
    {"a carriage return", "a\rb", "a\\rb"},
    {"a tab", "a\tb", "a\\tb"},
    {"backspace and form feed", "\b\f", "\\b\\f"},
    {"a zero byte", std::string("a\0b", 3), "a\\u0000b"},
    {"escape", "\x1b[31mred", "\\u001b[31mred"},
    {"the last control character below space", "\x1f", "\\u001f"},
    {"delete", "a\x7f", "a\\u007f"},
    {"a C1 control: next line",
     "a\xc2\x85"
     "b",
     "a\\u0085b"},
    {"the line and paragraph separators",
     "a\xe2\x80\xa8"
     "b\xe2\x80\xa9",
     "a\\u2028b\\u2029"},
    {"quotes", "say \"hi\"", "say \\\"hi\\\""},
    {"backslashes", "C:\\fonts\\a.ttf", "C:\\\\fonts\\\\a.ttf"},
    {"UTF-8 of two, three and four bytes", "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x8e\xac",
     "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x8e\xac"},
    {"the character after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
    {"a stray continuation byte", "a\x80z", "a\xef\xbf\xbdz"},
    {"a Latin-1 byte", "caf\xe9", "caf\xef\xbf\xbd"},
    {"a sequence cut short", "a\xe4\xb8", "a\xef\xbf\xbd\xef\xbf\xbd"},
    {"an overlong slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
    {"a surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"a code point past U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
};

TEST(ShownTextTest, EscapesWhatWouldBreakTheLineAndKeepsTheRest) {
  for (const EscapeCase& c : kEscapeCases) {
    EXPECT_EQ(EscapedText(c.text), c.escaped) << c.what;
    EXPECT_EQ(QuotedText(c.text), "\"" + c.escaped + "\"") << c.what;
  }
}

// A finished line keeps the quotes and backslashes its message wrote and
// escapes every other character that EscapedText escapes.
TEST(ShownTextTest, AFinishedLineHasItsControlCharactersEscapedAndItsQuotesKept) {
  for (const EscapeCase& c : kEscapeCases) {
    // Rows with a quote or backslash are skipped because EscapedControls keeps those characters,
    // so the table's expected text does not apply.
    const bool quotes = c.text.find_first_of("\"\\") != std::string::npos;
    if (quotes) continue;
    EXPECT_EQ(EscapedControls(c.text), c.escaped) << c.what;
  }
  const EscapeCase lines[] = {
      {"a quoted key", "--set \"OPA\\u001bCITY=5\": unknown", "--set \"OPA\\u001bCITY=5\": unknown"},
      {"a key a message forgot to quote",
       "names the layer: NAME.OPA\x1b\x1b"
       "CITY=VALUE",
       "names the layer: NAME.OPA\\u001b\\u001bCITY=VALUE"},
      {"a Windows path", "wrote C:\\out\\frame.png", "wrote C:\\out\\frame.png"},
      {"a line break inside", "wrote out/a\nb/frame.png", "wrote out/a\\nb/frame.png"},
      {"bytes that are not UTF-8", "caf\xe9 \"x\"", "caf\xef\xbf\xbd \"x\""},
  };
  for (const EscapeCase& c : lines) EXPECT_EQ(EscapedControls(c.text), c.escaped) << c.what;
}

TEST(ShownTextTest, EveryControlCharacterIsEscaped) {
  // Covers all 128 ASCII bytes. The output is longer than one character exactly for controls, the
  // quote and the backslash, and it holds only printable ASCII.
  for (int byte = 0; byte < 0x80; ++byte) {
    const std::string escaped = EscapedText(std::string(1, char(byte)));
    const bool control = byte < 0x20 || byte == 0x7f;
    EXPECT_EQ(escaped.size() > 1, control || byte == '"' || byte == '\\') << "byte " << byte;
    for (const char c : escaped) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << byte << " shown as " << escaped;
  }
}

struct QuotedCase {
  const char* what;
  std::string text;
  size_t limit;
  std::string quoted;
};

TEST(ShownTextTest, QuotedTextIsCutOnACharacterBoundary) {
  // The limit counts input bytes before escaping. Six line breaks cut at 5 keep five, whose
  // escapes take 10 characters, then "...". A cut at 5 in "abcd" plus é would split é, so only
  // "abcd" is kept.
  const QuotedCase cases[] = {
      {"shorter than the limit", "abc", 5, "\"abc\""},
      {"as long as the limit", "abcde", 5, "\"abcde\""},
      {"longer than the limit", "abcdef", 5, "\"abcde...\""},
      {"the cut falls inside a character", "abcd\xc3\xa9", 5, "\"abcd...\""},
      {"escapes count after the cut", "\n\n\n\n\n\n", 5, "\"\\n\\n\\n\\n\\n...\""},
  };
  for (const QuotedCase& c : cases) EXPECT_EQ(QuotedText(c.text, c.limit), c.quoted) << c.what;
}

TEST(ShownTextTest, ANameReadsAsTypedUnlessItNeedsAnEscape) {
  // "C:\\a\nb" needs an escape for its line break, so the whole name is quoted and its backslash
  // doubled too. An empty name shows as two quotes so that it stays visible.
  const EscapeCase cases[] = {
      {"a plain path", "/tmp/scenes/demo.json", "/tmp/scenes/demo.json"},
      {"a path with spaces", "/tmp/my scenes/demo 2.json", "/tmp/my scenes/demo 2.json"},
      {"a Windows path", "C:\\scenes\\demo.json", "C:\\scenes\\demo.json"},
      {"UTF-8", "/tmp/sc\xc3\xa8ne.json", "/tmp/sc\xc3\xa8ne.json"},
      {"a line break", "/tmp/no\nsuch.json", "\"/tmp/no\\nsuch.json\""},
      {"a line break in a Windows path", "C:\\a\nb", "\"C:\\\\a\\nb\""},
      {"a quote", "say \"hi\".json", "\"say \\\"hi\\\".json\""},
      {"bytes that are not UTF-8", "caf\xe9.json", "\"caf\xef\xbf\xbd.json\""},
      {"nothing", "", "\"\""},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(ShownName(c.text), c.escaped) << c.what;
}

} // namespace
} // namespace minihost
