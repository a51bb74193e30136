// A font that cannot be had is reported in one line, whatever its name holds:
// control characters, quotes and backslashes in the name are escaped.
#include <gtest/gtest.h>

#include <string>

#include "minihost/text/font.h"

namespace minihost {
namespace {

struct NameCase {
  const char* what;
  std::string name;
  std::string shown; // how the message names it
};

std::string MessageOf(const std::string& name) {
  try {
    FindFont(name);
  } catch (const FontError& e) {
    return e.what();
  }
  return "";
}

TEST(FontErrorTextTest, NamesTheFontInOneLine) {
  const NameCase cases[] = {
      {"a family with a line break", "DejaVu Seri\nf", "\"DejaVu Seri\\nf\""},
      {"a family with a quote and a tab", "No \"Such\"\tFont", "\"No \\\"Such\\\"\\tFont\""},
      {"a path with a carriage return", "/no/such/dir\r/font.ttf", "\"/no/such/dir\\r/font.ttf\""},
      {"a path with a backslash", "C:\\fonts\\missing.ttf", "\"C:\\\\fonts\\\\missing.ttf\""},
  };
  for (const NameCase& c : cases) {
    const std::string message = MessageOf(c.name);
    ASSERT_FALSE(message.empty()) << c.what << ": the font was found";
    EXPECT_EQ(message.find_first_of("\n\r\t"), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.shown), std::string::npos) << c.what << ": " << message;
  }
}

TEST(FontErrorTextTest, PlainNamesStayAsTheyAre) {
  EXPECT_EQ(MessageOf("Ravelline No Such Family"), "font \"Ravelline No Such Family\" not found");
}

} // namespace
} // namespace minihost
