// The tests see the project's font set (tests/fonts/font_set.txt) and no other
// font: fontconfig, under the tests' configuration, reads one file of the
// build tree, scans one folder of the build tree, and finds there every listed
// font and nothing else, whatever the machine or its user has installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "minihost/text/font.h"

namespace minihost {
namespace {

namespace fs = std::filesystem;

// The listed fonts: file name to the file the package installs.
std::map<std::string, std::string> ListedFonts() {
  std::ifstream list(std::string(RAVELLINE_SOURCE_DIR) + "/tests/fonts/font_set.txt");
  std::map<std::string, std::string> fonts;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string package, file;
    words >> package >> file;
    fonts[fs::path(file).filename().string()] = file;
  }
  return fonts;
}

bool IsInside(const std::string& path, const fs::path& dir) {
  const std::string inner = fs::path(path).lexically_normal().generic_string();
  const std::string outer = dir.lexically_normal().generic_string() + "/";
  return inner.compare(0, outer.size(), outer) == 0;
}

TEST(FontSetTest, FontconfigSeesTheListedFontsAndNoOthers) {
  const std::map<std::string, std::string> listed = ListedFonts();
  ASSERT_GE(listed.size(), 3u) << "tests/fonts/font_set.txt lists too few fonts";
  const FontconfigView view = ViewFontconfig();
  const fs::path build = RAVELLINE_BINARY_DIR;

  // One configuration, the build tree's: no system or user rules or folders.
  ASSERT_EQ(view.config_files.size(), 1u);
  EXPECT_TRUE(IsInside(view.config_files[0], build)) << view.config_files[0];
  ASSERT_EQ(view.font_dirs.size(), 1u);
  EXPECT_TRUE(IsInside(view.font_dirs[0], build / "fonts")) << view.font_dirs[0];

  std::set<std::string> seen;
  for (const SeenFont& font : view.fonts) {
    const std::string name = fs::path(font.file).filename().string();
    const auto known = listed.find(name);
    ASSERT_NE(known, listed.end()) << font.family << " in " << font.file << " is not in the font set";
    EXPECT_TRUE(IsInside(font.file, build / "fonts")) << font.file;
#ifndef _WIN32
    // The folder links to the installed file itself.
    EXPECT_TRUE(fs::equivalent(font.file, known->second)) << font.file << " is not " << known->second;
#endif
    seen.insert(name);
  }
  for (const auto& [name, file] : listed) EXPECT_TRUE(seen.count(name)) << file << " is listed but not seen";
}

// The families and styles the tests name resolve to their own files inside
// the set.
TEST(FontSetTest, NamedFamiliesResolveInsideTheSet) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"DejaVu Sans", "DejaVuSans.ttf"},
      {"DejaVu Sans:bold", "DejaVuSans-Bold.ttf"},
      {"DejaVu Serif:italic", "DejaVuSerif-Italic.ttf"},
      {"DejaVu Sans Mono", "DejaVuSansMono.ttf"},
      {"DejaVu Sans:condensed", "DejaVuSansCondensed.ttf"},
      {"WenQuanYi Micro Hei", "wqy-microhei.ttc"},
      {"Symbola", "Symbola_hint.ttf"},
  };
  for (const auto& c : cases) {
    const FontLocation found = FindFont(c.name);
    EXPECT_EQ(fs::path(found.file).filename().string(), c.file) << c.name;
  }
}

} // namespace
} // namespace minihost
