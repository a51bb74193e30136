// The frame files' names, the frames of an earlier render, and the checks
// that let a run refuse a place it cannot write before it makes anything.
#include "tools/ravelline_render/output/output_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_tool_runner.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/png_output.h"

namespace {

using ravelline_render::CheckDirectoryCanBeMade;
using ravelline_render::CheckFileCanBeWritten;
using ravelline_render::FrameNumberOfName;
using ravelline_render::FramePath;
using ravelline_render::FramesPast;
using ravelline_render::InputError;
using ravelline_render::RemoveFrames;
using ravelline_test::ScratchDir;

TEST(OutputFilesTest, OnlyTheToolsOwnFrameNamesHaveANumber) {
  // A number is read only from "frame_", at least five digits padded to exactly five, and ".png"
  // in that case; anything else has none.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"frame_00001.png", 1},
      {"frame_00042.png", 42},
      {"frame_99999.png", 99999},
      {"frame_123456.png", 123456},
      {"frame_00000.png", std::nullopt},   // frames count from 1
      {"frame_0123456.png", std::nullopt}, // not the tool's padding
      {"frame_42.png", std::nullopt},
      {"frame_00042.png.partial", std::nullopt},
      {"frame_00042.PNG", std::nullopt},
      {"frame_0004a.png", std::nullopt},
      {"Frame_00042.png", std::nullopt},
      {"frame_-0042.png", std::nullopt},
      {"title.mp4", std::nullopt},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(FrameNumberOfName(name), number) << name;
  // Names FramePath builds read back to their numbers, including 100000, which outgrows the
  // five-digit padding.
  for (int frame : {1, 7, 12345, 100000}) EXPECT_EQ(FrameNumberOfName(FramePath("", frame).string()), frame);
}

TEST(OutputFilesTest, FramesPastTheLastAreFoundAndRemovedAndNothingElse) {
  ScratchDir scratch;
  for (const char* name : {"frame_00001.png", "frame_00025.png", "frame_00026.png", "frame_00050.png",
                           "frame_00051.png.partial", "frame_60.png", "notes.txt", "title.mp4"})
    scratch.Write(name, "x");
  // A directory named like a frame must not count as one.
  std::filesystem::create_directory(scratch / "frame_00070.png"); // a folder, not a frame
  // Past 25 are 26 and 50 only: the partial file, the unpadded frame_60 and the folder are not
  // frames, and results come in ascending order.
  EXPECT_EQ(FramesPast(scratch.path(), 25), (std::vector<int>{26, 50}));
  EXPECT_EQ(FramesPast(scratch.path(), 50), std::vector<int>{});
  // A folder that does not exist has no frames, rather than an error.
  EXPECT_EQ(FramesPast(scratch / "no-such-folder", 0), std::vector<int>{});

  // Only the listed numbers are removed; everything else in the folder stays.
  RemoveFrames(scratch.path(), FramesPast(scratch.path(), 25));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"frame_00001.png", "frame_00025.png", "frame_00051.png.partial",
                                            "frame_00070.png", "frame_60.png", "notes.txt", "title.mp4"}));
}

// Runs a check and returns its InputError message, or "" when it throws nothing; other exceptions
// pass through.
std::string ErrorOf(const std::function<void()>& check) {
  try {
    check();
  } catch (const InputError& e) {
    return e.what();
  }
  return "";
}

// Every entry below dir, relative and sorted, so two listings compare equal exactly when nothing
// was made or removed.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(std::filesystem::relative(entry.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFilesTest, APlaceThatCannotBeWrittenIsRefusedAndNothingIsMade) {
  ScratchDir scratch;
  const std::string dir = scratch.path().string();
  scratch.Write("file", "x");
  std::filesystem::create_directory(scratch / "locked");
  // Read and execute only: a new entry cannot be made inside.
  chmod((scratch / "locked").c_str(), 0555);
  const bool as_root = geteuid() == 0; // root writes anywhere
  // Taken before the checks, to prove below that none of them makes anything.
  const std::vector<std::string> before = Entries(scratch.path());
  struct Case {
    std::string what;
    std::function<void()> check;
    std::string error; // empty: none
  };
  // An error names the option and path, then what cannot be done, then why; an existing folder
  // passes even when locked, since nothing needs making in it.
  const Case cases[] = {
      {"an existing folder", [&] { CheckDirectoryCanBeMade(scratch / "locked", "-o"); }, ""},
      {"a new folder in a new folder", [&] { CheckDirectoryCanBeMade(scratch / "a" / "b", "-o"); }, ""},
      {"a file in the way", [&] { CheckDirectoryCanBeMade(scratch / "file", "-o"); },
       "-o " + dir + "/file: cannot make the output directory: a file of that name is in the way"},
      {"a file on the way", [&] { CheckDirectoryCanBeMade(scratch / "file" / "out", "-o"); },
       "-o " + dir + "/file/out: cannot make the output directory: " + dir + "/file is a file, not a directory"},
      {"a folder in a locked one", [&] { CheckDirectoryCanBeMade(scratch / "locked" / "out", "-o"); },
       as_root ? "" : "-o " + dir + "/locked/out: cannot make the output directory: " + dir + "/locked: "},
      {"a new file", [&] { CheckFileCanBeWritten(scratch / "p.json", "--save-project", "the project file", {}); }, ""},
      {"an existing file", [&] { CheckFileCanBeWritten(scratch / "file", "--save-project", "the project file", {}); },
       ""},
      {"a file in a folder the run makes",
       [&] {
         // A folder the run will make counts as present; its trailing slash still matches the
         // file's parent.
         CheckFileCanBeWritten(scratch / "out" / "p.json", "--save-project", "the project file", {scratch / "out/"});
       },
       ""},
      {"a file in a missing folder",
       [&] { CheckFileCanBeWritten(scratch / "out" / "p.json", "--save-project", "the project file", {}); },
       "--save-project " + dir + "/out/p.json: cannot write the project file: no directory " + dir + "/out"},
      {"a folder", [&] { CheckFileCanBeWritten(scratch.path(), "--save-project", "the project file", {}); },
       "--save-project " + dir + ": cannot write the project file: it is a directory"},
      {"a file under a file",
       [&] { CheckFileCanBeWritten(scratch / "file" / "p.json", "--video-file", "the video", {}); },
       "--video-file " + dir + "/file/p.json: cannot write the video: " + dir + "/file is not a directory"},
      {"a file in a locked folder",
       [&] { CheckFileCanBeWritten(scratch / "locked" / "p.json", "--save-project", "the project file", {}); },
       as_root ? "" : "--save-project " + dir + "/locked/p.json: cannot write the project file: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case expecting no error fails here if its check throws anything but InputError.
    const std::string error = ErrorOf(c.check);
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      // Only the start is compared: the locked cases end in a reason the system supplies.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  // No check may have created a file or folder.
  EXPECT_EQ(Entries(scratch.path()), before);
  // Write permission is given back so the scratch folder can be removed.
  chmod((scratch / "locked").c_str(), 0755);
}

} // namespace
