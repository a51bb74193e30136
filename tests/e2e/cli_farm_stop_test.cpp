// A stop while the farm waits, with stand-ins for Slurm's commands whose job
// never ends: the tool cancels it, waits for its end, and a second signal
// ends that wait.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "batch_fixtures.h"
#include "fake_slurm.h"

namespace {

using ravelline_test::ScratchDir;

// The first script answers the submission with job 42, and the second reports its one task as
// RUNNING every time it is asked, so the wait could never end by itself. FakeSlurm returns the
// PATH under which the tool finds these scripts.
TEST(CliFarmStopTest, ASecondSignalEndsTheWaitForTheCancelledJobs) {
  ScratchDir scratch;
  scratch.Write("rows.csv", "name,title.text\nada,Ada\n");
  const std::string path =
      ravelline_test::FakeSlurm(scratch, "echo 42\n",
                                "echo 'JobId=42 ArrayJobId=42 ArrayTaskId=0 JobName=ravelline JobState=RUNNING "
                                "Reason=None ExitCode=0:0'\n");
  std::vector<std::string> args = ravelline_test::TemplateArgs();
  args.insert(args.end(), {"--data", (scratch / "rows.csv").string(), "-o", (scratch / "out/{name}").string(),
                           "--video", "none", "--farm", "slurm"});
  ravelline_test::StartedTool tool = ravelline_test::StartTool(args, scratch, path);
  ASSERT_GT(tool.pid(), 0);
  // The first signal is sent only after this progress line shows the tool is inside its wait for
  // the job.
  EXPECT_TRUE(tool.WaitForErr("slurm job 42: 0 of 1 tasks done, 1 running", std::chrono::seconds(60)));
  ASSERT_EQ(kill(tool.pid(), SIGINT), 0);
  // The pause lets the first SIGINT be handled, which means the cancel is issued and the wait for
  // the job's end begins, before the second SIGINT cuts that wait short.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(kill(tool.pid(), SIGINT), 0);
  const ravelline_test::ToolRun run = tool.Wait();

  // 130 is 128 plus SIGINT's number 2, the usual exit status for a process stopped by that signal.
  EXPECT_EQ(run.exit_code, 130) << run.err;
  EXPECT_NE(run.err.find("ravelline-render: stopped by SIGINT: cancelled the Slurm job 42 (a second signal ended "
                         "the wait for their end); removed the farm's folder; no row of " +
                         (scratch / "rows.csv").string() + " was finished; the same command renders the rest\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ravelline_test::ReadWholeFile(scratch / "slurm-bin/scancel-calls"), "42\n");
  ravelline_test::ExpectNoFarmFolder(scratch / "out");
}

} // namespace
