// What the farm says to Slurm and reads back: sbatch's arguments (the values
// as arguments, never inside the script), array index lists, scontrol's job
// records, and commands shown for a dry run.
#include "tools/ravelline_render/farm/slurm_commands.h"

#include <gtest/gtest.h>

#include "tools/ravelline_render/farm/farm_plan.h"

namespace {

using namespace ravelline_render;

// ArraySpec sorts the indexes and joins runs of consecutive numbers into ranges. For example, {5,
// 0, 2, 1} sorts to 0, 1, 2, 5 and gives "0-2,5". ParseArraySpec gives back the sorted list, so
// each case is checked against a sorted copy of its input.
TEST(SlurmCommandsTest, ArraySpecsBothWays) {
  const std::vector<std::pair<std::vector<int>, std::string>> cases{
      {{0}, "0"}, {{0, 1, 2, 3}, "0-3"}, {{5, 0, 2, 1}, "0-2,5"}, {{1, 3, 4, 7, 8, 9}, "1,3-4,7-9"}};
  for (const auto& [indexes, spec] : cases) {
    SCOPED_TRACE(spec);
    EXPECT_EQ(ArraySpec(indexes), spec);
    std::vector<int> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ParseArraySpec(spec), sorted);
  }
  // A "%N" suffix, Slurm's cap on tasks running at once, is read past: "2-4%1" still lists 2, 3
  // and 4.
  EXPECT_EQ(ParseArraySpec("2-4%1"), (std::vector<int>{2, 3, 4}));
  // Empty text, a non-number, a descending range, a range missing either end and an empty item
  // between commas all give a result that tests false.
  for (const std::string bad : {"", "a", "3-1", "1-", "-2", "1,,2"}) EXPECT_FALSE(ParseArraySpec(bad)) << bad;
}

// Only lines carrying JobId= become records, so the fourth line is skipped and three remain.
// ExitCode "3:0" splits into exit code 3 and signal 0, and "0:9" into signal 9. ArrayTaskId is
// read as an array spec, so "3-4,6" lists 3, 4 and 6. A job with no ArrayTaskId gets no tasks.
TEST(SlurmCommandsTest, JobRecordsFromScontrol) {
  const std::string text =
      "JobId=7 ArrayJobId=5 ArrayTaskId=2 JobName=ravelline UserId=root(0) JobState=FAILED Reason=NonZeroExitCode "
      "Dependency=(null) Requeue=1 Restarts=0 BatchFlag=1 Reboot=0 ExitCode=3:0 RunTime=00:00:01\n"
      "JobId=5 ArrayJobId=5 ArrayTaskId=3-4,6 JobName=ravelline JobState=PENDING Reason=Resources ExitCode=0:0\n"
      "JobId=9 JobName=x JobState=CANCELLED Reason=None ExitCode=0:9\n"
      "no record here\n";
  const auto records = ParseJobRecords(text);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].job_id, "7");
  EXPECT_EQ(records[0].array_job_id, "5");
  EXPECT_EQ(records[0].array_tasks, std::vector<int>{2});
  EXPECT_EQ(records[0].exit_code, 3);
  // A record keeps Slurm's raw state name, and StateNamed turns it into the task's meaning.
  EXPECT_EQ(StateNamed(records[0].state), SlurmState::kFailed);
  EXPECT_EQ(records[1].array_tasks, (std::vector<int>{3, 4, 6}));
  EXPECT_EQ(StateNamed(records[1].state), SlurmState::kWaiting);
  EXPECT_EQ(records[1].reason, "Resources");
  EXPECT_EQ(records[2].signal, 9);
  EXPECT_TRUE(records[2].array_tasks.empty());
}

// REQUEUED counts as waiting and COMPLETING as still running. Every ending other than COMPLETED
// counts as failed, CANCELLED included.
TEST(SlurmCommandsTest, StatesByWhatTheyMeanForATask) {
  const std::vector<std::pair<std::string, SlurmState>> cases{
      {"PENDING", SlurmState::kWaiting},    {"REQUEUED", SlurmState::kWaiting}, {"RUNNING", SlurmState::kRunning},
      {"COMPLETING", SlurmState::kRunning}, {"COMPLETED", SlurmState::kDone},   {"FAILED", SlurmState::kFailed},
      {"TIMEOUT", SlurmState::kFailed},     {"NODE_FAIL", SlurmState::kFailed}, {"OUT_OF_MEMORY", SlurmState::kFailed},
      {"CANCELLED", SlurmState::kFailed},
  };
  for (const auto& [name, state] : cases) EXPECT_EQ(StateNamed(name), state) << name;
}

TEST(SlurmCommandsTest, SbatchGetsValuesAsArgumentsAndUserOptionsLast) {
  // The fields come in this order: sbatch's path, job name, working folder, output pattern, array
  // spec, dependency, user options, script and the script's own arguments. SlurmPatternText
  // doubles the '%' in "100%" so that Slurm does not read it as a pattern, while the appended
  // %A_%a stays as the job and task placeholders.
  SbatchCall call{"/usr/bin/sbatch",
                  "ravelline",
                  "/work/it's here",
                  SlurmPatternText("/out/100%/logs") + "/%A_%a.log",
                  "0-3",
                  "afterok:12",
                  {"--partition=render", "--time=30"},
                  "/out/task.sh",
                  {"/opt/tool", "/out/$(rm -rf ~)/plan.json"}};
  // Fixed options come first, then the user's options, then the script and its arguments. The
  // apostrophe and the "$(...)" reach sbatch unchanged, each inside its own argument.
  EXPECT_EQ(SbatchArguments(call),
            (std::vector<std::string>{"/usr/bin/sbatch", "--parsable", "--job-name=ravelline",
                                      "--chdir=/work/it's here", "--output=/out/100%%/logs/%A_%a.log", "--array=0-3",
                                      "--dependency=afterok:12", "--partition=render", "--time=30", "/out/task.sh",
                                      "/opt/tool", "/out/$(rm -rf ~)/plan.json"}));
  // An empty dependency drops --dependency altogether instead of passing an empty value.
  call.dependency.clear();
  const auto args = SbatchArguments(call);
  EXPECT_EQ(std::count_if(args.begin(), args.end(), [](const std::string& a) { return a.starts_with("--dep"); }), 0);
  // The script names no value of the job: everything comes in as "$1", "$2" and Slurm's index.
  EXPECT_EQ(TaskScript().find("/out"), std::string::npos);
  // The tool's path arrives as $1 and the plan's path as $2, and exec replaces the shell with the
  // tool.
  EXPECT_NE(TaskScript().find("exec \"$1\" --farm-task \"$2\" --task \"$SLURM_ARRAY_TASK_ID\""), std::string::npos);
}

// ShellQuoted only formats commands shown for a dry run. Plain words stay bare and any other word
// is wrapped in single quotes. An inner quote becomes '\'' (close the quotes, an escaped quote,
// reopen), and the empty word becomes '' so it still shows as an argument.
TEST(SlurmCommandsTest, ShellQuotingForShownCommands) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"--array=0-3", "--array=0-3"},
      {"/out/a b", "'/out/a b'"},
      {"it's", "'it'\\''s'"},
      {"$(rm -rf ~)", "'$(rm -rf ~)'"},
      {"", "''"},
  };
  for (const auto& [word, quoted] : cases) EXPECT_EQ(ShellQuoted(word), quoted) << word;
}

// SplitFrames cuts an inclusive range into chunks of the given size, counting from its first
// frame, and the last chunk takes what remains. For example, 1-10 by 4 gives 1-4, 5-8 and 9-10. A
// chunk larger than the range gives the range whole.
TEST(SlurmCommandsTest, ChunksCoverTheRangeInOrder) {
  struct Case {
    FrameRange range;
    int chunk;
    std::vector<std::pair<int, int>> ranges;
  };
  const std::vector<Case> cases{
      {{1, 90}, 30, {{1, 30}, {31, 60}, {61, 90}}},
      {{1, 10}, 4, {{1, 4}, {5, 8}, {9, 10}}},
      {{5, 5}, 3, {{5, 5}}},
      {{3, 7}, 10, {{3, 7}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const FrameRange& r : SplitFrames(c.range, c.chunk)) got.emplace_back(r.first, r.last);
    EXPECT_EQ(got, c.ranges);
  }
}

} // namespace
