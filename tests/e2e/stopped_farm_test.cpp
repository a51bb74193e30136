// The line a farm stopped by a signal ends with: the jobs it cancelled, how
// the wait for their end ended, the rows finished and the frames that stay.
#include "tools/ravelline_render/farm/stopped_farm.h"

#include <gtest/gtest.h>

#include <csignal>

#include "tools/ravelline_render/base/shown_values.h"

namespace {

using namespace ravelline_render;

// Runs of consecutive numbers become "a-b" and runs are separated by ", ", which differs from the
// bare commas of a Slurm array spec. No numbers give empty text.
TEST(StoppedFarmTest, NumberRangesJoinRuns) {
  const std::vector<std::pair<std::vector<size_t>, std::string>> cases{
      {{}, ""}, {{4}, "4"}, {{1, 2, 3}, "1-3"}, {{1, 2, 3, 5}, "1-3, 5"}, {{2, 4, 5, 9, 10, 11}, "2, 4-5, 9-11"}};
  for (const auto& [numbers, text] : cases) EXPECT_EQ(NumberRanges(numbers), text);
}

TEST(StoppedFarmTest, TheLineNamesJobsRowsAndKeptFrames) {
  struct Case {
    StoppedFarm farm;
    std::string line;
  };
  // The fields are: signal, cancelled job ids, jobs the scheduler still shows ending, whether the
  // wait for their end completed, source file, finished rows and kept frames. Job and row take a
  // plural only for more than one. A false wait names the second signal instead of the jobs still
  // shown. An empty source means one scene, so the line says the scene was not finished. Kept
  // frames are joined with " and ". No cancelled job gives "nothing was submitted".
  const std::vector<Case> cases{
      {{SIGINT, {"12", "13"}, {}, true, "rows.csv", {1, 2, 3, 5}, {}},
       "stopped by SIGINT: cancelled the Slurm jobs 12,13; removed the farm's folder; finished rows 1-3, 5 of "
       "rows.csv; the same command renders the rest"},
      {{SIGTERM, {"7"}, {}, true, "rows.csv", {}, {}},
       "stopped by SIGTERM: cancelled the Slurm job 7; removed the farm's folder; no row of rows.csv was "
       "finished; the same command renders the rest"},
      {{SIGHUP, {"7"}, {"7"}, true, "", {}, {"frames 1-30", "frames 61-90"}},
       "stopped by SIGHUP: cancelled the Slurm job 7 (the scheduler still shows 7 ending); removed the farm's "
       "folder; the scene was not finished; kept the PNG files of frames 1-30 and frames 61-90; the same "
       "command renders the rest"},
      {{SIGINT, {"7", "8"}, {"8"}, false, "speakers.csv", {2}, {"row 4, frames 1-30"}},
       "stopped by SIGINT: cancelled the Slurm jobs 7,8 (a second signal ended the wait for their end); removed "
       "the farm's folder; finished row 2 of speakers.csv; kept the PNG files of row 4, frames 1-30; the same command "
       "renders the rest"},
      {{SIGINT, {}, {}, true, "", {}, {}},
       "stopped by SIGINT: nothing was submitted; removed the farm's folder; the scene was not finished; the "
       "same command renders the rest"},
  };
  for (const Case& c : cases) EXPECT_EQ(StoppedFarmText(c.farm), c.line);
}

// The unfinished rows follow the finished ones after "not". When no row was finished, the line
// says so and leaves out the unfinished list. An empty source means a single scene.
TEST(StoppedFarmTest, TheLineAfterAFailureNamesTheFolderAndTheRows) {
  struct Case {
    std::string source;
    std::vector<size_t> finished, unfinished;
    std::string line;
  };
  const std::vector<Case> cases{
      {"rows.csv",
       {1, 3},
       {2, 4, 5},
       "removed the farm's folder out/.ravelline-farm-a; finished rows 1, 3 of rows.csv, not rows 2, 4-5; the same "
       "command renders the rest"},
      {"rows.csv",
       {2},
       {1},
       "removed the farm's folder out/.ravelline-farm-a; finished row 2 of rows.csv, not row 1; "
       "the same command renders the rest"},
      {"rows.csv",
       {},
       {1, 2},
       "removed the farm's folder out/.ravelline-farm-a; no row of rows.csv was finished; the same command renders "
       "the rest"},
      {"",
       {},
       {1},
       "removed the farm's folder out/.ravelline-farm-a; the scene was not finished; the same command renders the "
       "rest"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailedFarmText("out/.ravelline-farm-a", c.source, c.finished, c.unfinished), c.line);
}

// The third argument tells whether SLURM_CONF was already set. Unset, the line says to set it;
// set, it asks whether it names the right file. Of two stderr lines only the fatal one is quoted.
// A message not about configuration gets no hint, and empty stderr leaves just the status.
TEST(StoppedFarmTest, AnSbatchWithoutConfigurationIsToldWhatToSet) {
  const std::string fatal = "sbatch: error: x\nsbatch: fatal: Could not establish a configuration source\n";
  EXPECT_EQ(SbatchFailureText("exit code 1", fatal, false),
            "sbatch failed (exit code 1): sbatch: fatal: Could not establish a configuration source; set SLURM_CONF to "
            "the cluster's slurm.conf (see docs/slurm.md)");
  EXPECT_EQ(SbatchFailureText("exit code 1", "sbatch: error: s_p_parse_file: cannot stat file /x/slurm.conf\n", true),
            "sbatch failed (exit code 1): sbatch: error: s_p_parse_file: cannot stat file /x/slurm.conf; is "
            "SLURM_CONF the cluster's slurm.conf? See docs/slurm.md");
  EXPECT_EQ(SbatchFailureText("exit code 1", "sbatch: error: Invalid account\n", false),
            "sbatch failed (exit code 1): sbatch: error: Invalid account");
  EXPECT_EQ(SbatchFailureText("exit code 0", "", true), "sbatch failed (exit code 0)");
}

} // namespace
