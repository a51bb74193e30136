// A font that cannot be had is reported in one line, whatever its name holds:
// control characters, quotes and backslashes in the name are escaped. A style
// the family has no face for is refused as a family is, and a file that is
// not a font as a missing one is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "minihost/text/font.h"

namespace minihost {
namespace {

struct NameCase {
  const char* what;
  std::string name;
  std::string shown; // how the message names it
};

// Returns the text of the FontError that FindFont throws for the name, or an empty string when
// FindFont returns without throwing.
std::string MessageOf(const std::string& name) {
  try {
    FindFont(name);
  } catch (const FontError& e) {
    return e.what();
  }
  return "";
}

TEST(FontErrorTextTest, NamesTheFontInOneLine) {
  // Each expected form is quoted, with the offending character written as a backslash escape. A
  // literal backslash is doubled so it cannot be read as the start of an escape.
  const NameCase cases[] = {
      {"a family with a line break", "DejaVu Seri\nf", "\"DejaVu Seri\\nf\""},
      {"a family with a quote and a tab", "No \"Such\"\tFont", "\"No \\\"Such\\\"\\tFont\""},
      {"a path with a carriage return", "/no/such/dir\r/font.ttf", "\"/no/such/dir\\r/font.ttf\""},
      {"a path with a backslash", "C:\\fonts\\missing.ttf", "\"C:\\\\fonts\\\\missing.ttf\""},
  };
  for (const NameCase& c : cases) {
    const std::string message = MessageOf(c.name);
    ASSERT_FALSE(message.empty()) << c.what << ": the font was found";
    // No raw line feed, carriage return or tab may survive in the message.
    EXPECT_EQ(message.find_first_of("\n\r\t"), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.shown), std::string::npos) << c.what << ": " << message;
  }
}

TEST(FontErrorTextTest, PlainNamesStayAsTheyAre) {
  // A name with nothing to escape appears between plain double quotes, and the whole message is
  // exactly this line.
  EXPECT_EQ(MessageOf("Ravelline No Such Family"), "font \"Ravelline No Such Family\" not found");
}

TEST(FontErrorTextTest, AStyleTheFamilyHasNoFaceForIsRefusedWithTheStylesItHas) {
  // A word that names no style gets "has no style", while a style the family lacks gets "has no
  // face for". Both go on to list the styles the family has.
  const struct {
    const char* name;
    const char* said; // what the message says of the style
  } refused[] = {
      {"DejaVu Sans:blod", "has no style \"blod\""},
      {"DejaVu Sans:style=Heavy", "has no face for \"style=Heavy\""},
      {"DejaVu Serif:light", "has no face for \"light\""},
      {"DejaVu Sans Mono:condensed", "has no face for \"condensed\""},
  };
  for (const auto& c : refused) {
    const std::string message = MessageOf(c.name);
    EXPECT_NE(message.find(c.said), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find("its styles are"), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find("Bold"), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << c.name << ": " << message;
  }
  // Style names made of several words, such as Bold Oblique, are listed whole.
  EXPECT_NE(MessageOf("DejaVu Sans:blod").find("Bold Oblique"), std::string::npos);
  // An unknown property key is reported as such, not as a missing style.
  EXPECT_NE(MessageOf("DejaVu Sans:wobble=3").find("\"wobble\" is not a font property"), std::string::npos);

  const char* accepted[] = {
      "DejaVu Sans",           "DejaVu Sans:bold",    "DejaVu Sans:bold:italic", "DejaVu Sans:style=Bold",
      "DejaVu Sans:condensed", "DejaVu Serif:italic", "DejaVu Sans:weight=200",  "DejaVu Sans-12:bold"};
  // Each of these resolves: plain families, combined styles, style and weight properties, and a
  // size after a hyphen.
  for (const char* name : accepted) EXPECT_EQ(MessageOf(name), "") << name;
  // A style selects a different face file, not the regular one.
  EXPECT_NE(FindFont("DejaVu Sans:bold").file, FindFont("DejaVu Sans").file);
}

TEST(FontErrorTextTest, AFileThatIsNotAFontIsRefused) {
  // The process id in the name keeps test runs that happen at the same time from sharing one file.
  const auto path =
      std::filesystem::temp_directory_path() / ("ravelline-not-a-font-" + std::to_string(getpid()) + ".ttf");
  std::ofstream(path) << "not a font\n";
  const std::string message = MessageOf(path.string());
  // The file is removed before any expectation runs, so a failing check does not leave it behind.
  std::filesystem::remove(path);
  EXPECT_NE(message.find("is not a font that FreeType can read"), std::string::npos) << message;
}

TEST(FontErrorTextTest, TheInstalledFamiliesAreListedOnceInOrder) {
  const std::vector<std::string> families = minihost::InstalledFontFamilies();
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  // On a sorted list, adjacent_find finding no equal neighbours means no family appears twice.
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
}

TEST(FontErrorTextTest, TheRequestedFamilyIsTheNameBeforeItsStyle) {
  const std::pair<const char*, const char*> cases[] = {
      {"DejaVu Sans", "DejaVu Sans"},
      {"DejaVu Sans:bold", "DejaVu Sans"},
      {"DejaVu Sans-12", "DejaVu Sans"},
      {"A\\:B:italic", "A:B"},
      {":bold", ""},
  };
  // An escaped colon belongs to the family and loses its backslash, and a name with nothing before
  // its colon asks for an empty family.
  for (const auto& [name, family] : cases) EXPECT_EQ(minihost::RequestedFamily(name), family) << name;
}

} // namespace
} // namespace minihost
