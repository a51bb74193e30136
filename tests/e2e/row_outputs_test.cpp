// A batch's output names: patterns with {column}, cells that must be one
// file name (never a way out of the folder the user named), two rows never
// sharing an output, and what "complete" means for a resumed batch.
#include "tools/ravelline_render/run/row_outputs.h"

#include <gtest/gtest.h>

#include "cli_tool_runner.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/png_output.h"

namespace {

using ravelline_render::DataTable;
using ravelline_render::ExpandOutputName;
using ravelline_render::FindOutputClash;
using ravelline_render::FrameRange;
using ravelline_render::InputError;
using ravelline_render::NameCellProblem;
using ravelline_render::OutputsComplete;
using ravelline_render::ParseCsvRows;
using ravelline_render::PatternColumns;
using ravelline_render::RowOutputs;
using ravelline_test::ScratchDir;

// Each case gives the columns a pattern names, in order, and its expansion for the one row
// red,ada,7. Doubled braces stand for a literal brace and name no column; a pattern without braces
// names none and expands to itself.
TEST(RowOutputsTest, PatternsTakeTheRowsCells) {
  const DataTable table = ParseCsvRows("team,name,n\nred,ada,7\n", "rows.csv");
  struct Case {
    std::string pattern;
    std::vector<std::string> columns;
    std::string name;
  };
  const std::vector<Case> cases{
      {"out/{name}", {"name"}, "out/ada"},
      {"out/{team}/{name}_{n}.mp4", {"team", "name", "n"}, "out/red/ada_7.mp4"},
      {"out/{{literal}}/{name}", {"name"}, "out/{literal}/ada"},
      {"out/plain", {}, "out/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // "-o" is the option name that errors start with, as the next test's messages show.
    EXPECT_EQ(PatternColumns(c.pattern, "-o", table), c.columns);
    EXPECT_EQ(ExpandOutputName(c.pattern, table, table.rows[0]), c.name);
  }
}

TEST(RowOutputsTest, BadPatternsAreNamed) {
  const DataTable table = ParseCsvRows("name\nada\n", "rows.csv");
  const std::vector<std::pair<std::string, std::string>> cases{
      {"out/{name", "-o out/{name: a { is not closed"},
      {"out/name}", "-o out/name}: a } closes nothing"},
      {"out/{}", "-o out/{}: {} names no column"},
      {"out/{title}", "-o out/{title}: {title} names no column of rows.csv"},
  };
  for (const auto& [pattern, message] : cases) {
    SCOPED_TRACE(pattern);
    try {
      PatternColumns(pattern, "-o", table);
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      // rfind from position 0 matches only at the start, so each message must begin the error
      // text; more may follow it.
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

// A cell may hold spaces, a leading dot or non-ASCII text, but not be empty, "." or "..", hold a
// slash, a backslash, a newline or a tab, or run past 200 characters (200 passes, 201 fails).
TEST(RowOutputsTest, ACellNamesOneFileAndNothingElse) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"ada", true},
      {"Ada Lovelace", true},
      {".hidden", true},
      {"名字", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"../up", false},
      {"/etc", false},
      {"a\\b", false},
      {"line\nbreak", false},
      {"tab\there", false},
      {std::string(201, 'x'), false},
      {std::string(200, 'x'), true},
  };
  for (const auto& [cell, allowed] : cases) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(!NameCellProblem(cell).has_value(), allowed);
  }
  const DataTable table = ParseCsvRows("name\n..\n", "rows.csv");
  try {
    ExpandOutputName("out/{name}", table, table.rows[0]);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), "rows.csv: row 1 (line 2), column name: .. cannot name a file");
  }
}

TEST(RowOutputsTest, TwoRowsNeverShareAnOutput) {
  // Builds one RowOutputs per (folder, video) pair; an empty video string means the row writes no
  // video, and every row shares the same frames flag.
  const auto outputs = [](std::vector<std::pair<std::string, std::string>> rows, bool frames) {
    std::vector<RowOutputs> list;
    for (const auto& [dir, video] : rows)
      list.push_back(
          RowOutputs{dir, video.empty() ? std::nullopt : std::optional<std::filesystem::path>(video), frames});
    return list;
  };
  EXPECT_FALSE(FindOutputClash(outputs({{"out/a", "out/a.mp4"}, {"out/b", "out/b.mp4"}}, true)));
  // "out/./a" names the same folder as "out/a", so rows 0 and 2 clash; the pair holds the earlier
  // row first.
  const auto same_dir = FindOutputClash(outputs({{"out/a", ""}, {"out/b", ""}, {"out/./a", ""}}, true));
  ASSERT_TRUE(same_dir);
  EXPECT_EQ(same_dir->first, 0u);
  EXPECT_EQ(same_dir->second, 2u);
  // Without frames only the videos count; a row's video may sit in another row's folder name.
  EXPECT_FALSE(FindOutputClash(outputs({{"out", "out/a.mp4"}, {"out", "out/b.mp4"}}, false)));
  EXPECT_TRUE(FindOutputClash(outputs({{"x", "out/a.mp4"}, {"y", "out/a.mp4"}}, false)));
  // A video path equal to another row's frame folder clashes when frames are written.
  EXPECT_TRUE(FindOutputClash(outputs({{"out/a", ""}, {"out/b", "out/a"}}, true)));
}

// Complete means every frame of the range is in the folder and the video is there under its final
// name; leftovers ending in .partial stand for nothing.
TEST(RowOutputsTest, CompleteMeansEveryOutputWholeUnderItsName) {
  ScratchDir scratch;
  const RowOutputs outputs{scratch / "row", scratch / "row.mp4", true};
  const FrameRange frames{1, 3};
  std::filesystem::create_directories(outputs.dir);
  EXPECT_FALSE(OutputsComplete(outputs, frames));
  for (int frame = 1; frame <= 3; ++frame) scratch.Write("row/" + ravelline_test::FrameName(frame), "png");
  EXPECT_FALSE(OutputsComplete(outputs, frames)); // no video yet
  scratch.Write("row.mp4.partial-123", "half a video");
  EXPECT_FALSE(OutputsComplete(outputs, frames));
  scratch.Write("row.mp4", "video");
  EXPECT_TRUE(OutputsComplete(outputs, frames));
  // The longer range also needs frame 4, which was never written.
  EXPECT_FALSE(OutputsComplete(outputs, FrameRange{1, 4}));
  std::filesystem::remove(outputs.dir / ravelline_test::FrameName(2));
  // Frame 2 is now only a half-written .partial file, so the row is unfinished again.
  scratch.Write("row/" + ravelline_test::FrameName(2) + ".partial", "half a frame");
  EXPECT_FALSE(OutputsComplete(outputs, frames));

  // Removes the .partial leftovers of both the video and the frames while leaving the finished
  // video and frames in place.
  ravelline_render::RemoveUnfinished(outputs, frames);
  EXPECT_FALSE(std::filesystem::exists(scratch / "row.mp4.partial-123"));
  EXPECT_FALSE(std::filesystem::exists(outputs.dir / (ravelline_test::FrameName(2) + ".partial")));
  EXPECT_TRUE(std::filesystem::exists(scratch / "row.mp4"));
  EXPECT_TRUE(std::filesystem::exists(outputs.dir / ravelline_test::FrameName(1)));
}

} // namespace
