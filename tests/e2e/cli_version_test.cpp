// --version prints the release version that the build's project declares.
#include <gtest/gtest.h>

#include <regex>

#include "cli_tool_runner.h"

namespace {

using ravelline_test::ReadWholeFile;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

// The version in the top-level CMakeLists.txt's project() call.
std::string DeclaredVersion() {
  // The version is read from the top-level CMakeLists.txt under the source path compiled in as
  // RAVELLINE_SOURCE_DIR, so the expected output follows that declaration.
  const std::string cmake = ReadWholeFile(std::string(RAVELLINE_SOURCE_DIR) + "/CMakeLists.txt");
  std::smatch match;
  // Only a three-part numeric version right after "project(Ravelline VERSION " matches. Any other
  // form returns an empty string, which the test rejects before running the tool.
  if (!std::regex_search(cmake, match, std::regex(R"(project\(Ravelline VERSION ([0-9]+\.[0-9]+\.[0-9]+))"))) return "";
  return match[1];
}

TEST(CliVersionTest, PrintsTheProjectVersionAndRendersNothing) {
  const std::string version = DeclaredVersion();
  ASSERT_FALSE(version.empty());
  ScratchDir scratch;
  // The -o directory is passed so the last check can show that --version writes nothing there.
  const auto run = RunTool({"--version", "-o", (scratch / "out").string()}, scratch);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "ravelline-render " + version + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(std::filesystem::exists(scratch / "out"));
}

} // namespace
