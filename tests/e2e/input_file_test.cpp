// Reading the files the user names: whole, bounded, and every failure one
// line naming the place and the kind of file.
#include "tools/ravelline_render/base/input_file.h"

#include <gtest/gtest.h>

#include "e2e/cli_tool_runner.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace {

using ravelline_render::InputError;
using ravelline_render::ReadInputFile;
using ravelline_test::ScratchDir;

TEST(InputFileTest, ReadsUpToItsBoundAndRefusesOneByteMore) {
  ScratchDir scratch;
  // Larger than one read of the buffer, so the bound is checked across reads.
  const std::string text(70000, 'x');
  const auto file = scratch.Write("rows.csv", text);
  EXPECT_EQ(ReadInputFile(file, text.size(), "--data rows.csv", "data file"), text);
  try {
    ReadInputFile(file, text.size() - 1, "--data rows.csv", "data file");
    FAIL() << "a file one byte over its bound was read";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "--data rows.csv: the data file is larger than 69999 bytes");
  }
}

TEST(InputFileTest, AFileThatCannotBeOpenedOrReadIsNamed) {
  ScratchDir scratch;
  struct Case {
    const char* name;
    std::filesystem::path path;
    const char* message;
  };
  const Case cases[] = {
      {"Missing", scratch / "none.json", "s.json: cannot open the scene file"},
      {"Directory", scratch.path(), "s.json: cannot read the scene file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadInputFile(c.path, 100, "s.json", "scene file");
      ADD_FAILURE() << "read";
    } catch (const InputError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

} // namespace
