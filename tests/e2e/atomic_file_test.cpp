// Small files written whole or not at all: what is left on disk after a
// write that succeeds and after one that fails at each step.
#include "tools/ravelline_render/base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/cli_tool_runner.h"

namespace ravelline_render {
namespace {

using ravelline_test::ReadWholeFile;
using ravelline_test::ScratchDir;

// Sorted, so comparisons do not depend on the order in which directory_iterator happens to return
// entries.
std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits. A regular file chmod'ed to 0640 therefore compares equal to 0640.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingElse) {
  const ScratchDir dir;
  // The old text is longer than the new. If the file were rewritten in place without truncation,
  // leftover bytes would show in the read below.
  const auto path = dir.Write("plan.json", "old, and longer than the new text\n");
  chmod(path.c_str(), 0640);
  ASSERT_EQ(WriteFileAtomically(path, "new\n"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(path), "new\n");
  EXPECT_EQ(ModeOf(path), mode_t(0640)) << "the new version keeps the old one's permissions";
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"plan.json"});
}

TEST(AtomicFile, ANewFileIsCreatedAsAnyNewFileIs) {
  const ScratchDir dir;
  // umask is fixed at 022 so a new file comes out as 0666 & ~022 = 0644. It is restored before any
  // assertion, so a failure cannot leave the process with the changed mask.
  const mode_t old_mask = umask(022);
  const auto written = WriteFileAtomically(dir.path() / "record.json", "{}\n");
  umask(old_mask);
  ASSERT_EQ(written, std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir.path() / "record.json"), "{}\n");
  EXPECT_EQ(ModeOf(dir.path() / "record.json"), mode_t(0644));
}

TEST(AtomicFile, AFailedWriteLeavesTheTargetAsItWasAndNoTemporaryFile) {
  struct Case {
    const char* name;
    const char* target; // in the scratch folder
    const char* failure;
  };
  // Two cases: one where the target's parent folder is missing, so the first write fails, and one
  // where the target is an existing folder, so the final rename fails.
  const Case cases[] = {
      {"no folder", "missing/scene.json", "cannot write beside it: No such file or directory"},
      // A folder cannot be renamed over by a file.
      {"a folder in the way", "taken", "cannot put the new version in place: Is a directory"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    // Made in every case, not only the case that targets it. The check below then shows that
    // neither failure left anything inside it.
    std::filesystem::create_directory(dir.path() / "taken");
    // Taken after "taken" exists, so a temporary file left anywhere in the scratch folder would
    // change the listing.
    const std::vector<std::string> before = FolderNames(dir.path());
    EXPECT_EQ(WriteFileAtomically(dir.path() / c.target, "text\n"), std::optional<std::string>(c.failure)) << c.name;
    EXPECT_EQ(FolderNames(dir.path()), before) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "taken")) << c.name;
  }
}

} // namespace
} // namespace ravelline_render
