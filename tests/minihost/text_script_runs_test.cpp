// The script each character is shaped in: its own, or that of the text around it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "minihost/text/script_runs.h"

namespace minihost {
namespace {

// One letter a character: L Latin, H Hebrew, A Arabic, C Han, - none.
std::string ScriptLetters(const std::string& text) {
  const std::map<std::string, char> letters_of{{"Latn", 'L'}, {"Hebr", 'H'}, {"Arab", 'A'}, {"Hani", 'C'}};
  std::string letters;
  for (ScriptTag script : ResolveScripts(DecodeUtf8(text))) {
    const std::string tag{char(script >> 24), char(script >> 16), char(script >> 8), char(script)};
    const auto known = letters_of.find(tag);
    letters += script == 0 ? '-' : known != letters_of.end() ? known->second : '?';
  }
  return letters;
}

TEST(ScriptRunsTest, CharactersWithoutAScriptTakeTheScriptAroundThem) {
  const struct {
    const char* what;
    std::string text;
    std::string scripts;
  } cases[] = {
      {"one script", "Hello", "LLLLL"},
      {"a space takes the script before it", "Hello שלום", "LLLLLLHHHH"},
      {"text before the first letter takes its script", "2024: عام", "AAAAAAAAA"},
      {"nothing of a script of its own", "123 !", "-----"},
      {"a closing bracket takes its opening bracket's script", "ab (אב) c", "LLLLHHLLL"},
      {"unmatched closing brackets take the script before them", "אב) c", "HHHHL"},
      {"a combining mark takes its letter's script", "e\u0301 א\u05b7", "LLLHH"},
      {"Chinese punctuation stays with the Chinese before it", "中文。abc", "CCCLLL"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptLetters(c.text), c.scripts) << c.what << ": " << c.text;
}

} // namespace
} // namespace minihost
