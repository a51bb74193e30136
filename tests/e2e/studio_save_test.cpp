// The studio's save: atomic, the previous version kept, and nothing written
// over a file that changed since it was loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "e2e/cli_tool_runner.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/studio/scene_file_guard.h"

namespace ravelline_render {
namespace {

using ravelline_test::ReadWholeFile;
using ravelline_test::ScratchDir;

// The third argument is the text the studio loaded. Each save moves the text it replaces into
// BackupPath, so only one earlier version stays: after the second save the backup holds "new", not
// "old".
TEST(StudioSave, WritesTheNewTextAndKeepsThePreviousVersion) {
  const ScratchDir dir;
  const auto path = dir.Write("title.json", "old\n");
  SaveSceneText(path, "new\n", std::string("old\n"));
  EXPECT_EQ(ReadWholeFile(path), "new\n");
  EXPECT_EQ(ReadWholeFile(BackupPath(path)), "old\n");
  SaveSceneText(path, "newer\n", std::string("new\n"));
  EXPECT_EQ(ReadWholeFile(BackupPath(path)), "new\n");
  // Nothing but the file and its backup is left in the folder.
  size_t files = 0;
  // The count of two shows that the atomic write left no temporary file behind.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);
}

TEST(StudioSave, RefusesAFileThatChangedAndWritesNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> on_disk; // none: no file
    std::optional<std::string> known;
  };
  // Each case has a disk that differs from what the studio knew: text edited since, a file removed
  // since, or a file that appeared where the studio had none.
  const Case cases[] = {
      {"edited elsewhere", "edited\n", std::string("old\n")},
      {"removed", std::nullopt, std::string("old\n")},
      {"made since", "someone's\n", std::nullopt},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    const auto path = dir.path() / "title.json";
    if (c.on_disk) dir.Write("title.json", *c.on_disk);
    try {
      SaveSceneText(path, "new\n", c.known);
      ADD_FAILURE() << c.name << ": saved";
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find("changed on disk since the studio loaded it; nothing was written"),
                std::string::npos)
          << e.what();
    }
    // A refused save neither creates nor removes the file, and leaves its text as found.
    EXPECT_EQ(std::filesystem::exists(path), c.on_disk.has_value()) << c.name;
    if (c.on_disk) {
      EXPECT_EQ(ReadWholeFile(path), *c.on_disk) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(BackupPath(path))) << c.name;
  }
}

// No known text and no file on disk is the one case with nothing to back up.
TEST(StudioSave, ANewFileHasNoBackup) {
  const ScratchDir dir;
  const auto path = dir.path() / "demo_copy.json";
  SaveSceneText(path, "{}\n", std::nullopt);
  EXPECT_EQ(ReadWholeFile(path), "{}\n");
  EXPECT_FALSE(std::filesystem::exists(BackupPath(path)));
}

} // namespace
} // namespace ravelline_render
