// --farm slurm when the submission fails, with stand-ins for Slurm's
// commands: the failure's line says what to change, and the farm's folder
// is removed and named.
#include <gtest/gtest.h>

#include "batch_fixtures.h"
#include "fake_slurm.h"

namespace {

using ravelline_test::FakeSlurm;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;
using ravelline_test::ToolRun;

// Each case swaps in a different sbatch script. In every case the tool must exit with 1, print the
// expected lines in order, and leave no farm folder under out.
TEST(CliFarmSubmissionTest, AFailedSubmissionSaysWhatToChangeAndRemovesTheFarmsFolder) {
  struct Case {
    std::string what, sbatch;
    std::vector<std::string> lines; // in the error output, in order
  };
  // The three cases cover a cluster with no configuration, a reply with no job number even though
  // sbatch exits 0, and a submission sbatch refuses. Only the first is expected to point to
  // SLURM_CONF and the docs.
  const std::vector<Case> cases{
      {"no configuration",
       "echo 'sbatch: error: _establish_config_source: failed to fetch config' >&2\n"
       "echo 'sbatch: fatal: Could not establish a configuration source' >&2\nexit 1\n",
       {"sbatch failed (exit code 1): sbatch: fatal: Could not establish a configuration source; ", "SLURM_CONF",
        "the cluster's slurm.conf", "docs/slurm.md", "\nravelline-render: removed the farm's folder ",
        "/out/ada/.ravelline-farm-", "; no row of ", "rows.csv was finished; the same command renders the rest\n"}},
      {"no job number",
       "echo 'Submitted batch job soon'\n",
       {"sbatch failed (exit code 0)\n", "ravelline-render: removed the farm's folder "}},
      {"refused",
       "echo 'sbatch: error: Batch job submission failed: Invalid partition name specified' >&2\nexit 1\n",
       {"sbatch failed (exit code 1): sbatch: error: Batch job submission failed: Invalid partition name specified\n",
        "ravelline-render: removed the farm's folder "}},
  };
  // Each case gets a fresh scratch directory, so one case's farm folder or files cannot satisfy
  // the next case's checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    scratch.Write("rows.csv", "name,title.text\nada,Ada\n");
    std::vector<std::string> args = ravelline_test::TemplateArgs();
    args.insert(args.end(), {"--data", (scratch / "rows.csv").string(), "-o", (scratch / "out/{name}").string(),
                             "--video", "none", "--farm", "slurm"});
    const ToolRun run = RunTool(args, scratch, FakeSlurm(scratch, c.sbatch));
    EXPECT_EQ(run.exit_code, 1) << run.err;
    // `at` moves past each piece once it is found. The pieces must therefore appear in the listed
    // order and must not overlap, and a missing piece leaves `at` where it was.
    size_t at = 0;
    for (const std::string& part : c.lines) {
      const size_t found = run.err.find(part, at);
      EXPECT_NE(found, std::string::npos) << part << "\nin:\n" << run.err;
      if (found != std::string::npos) at = found + part.size();
    }
    // The SLURM_CONF hint belongs only to the configuration failure. The other failures must not
    // mention it.
    if (c.what != "no configuration") {
      EXPECT_EQ(run.err.find("SLURM_CONF"), std::string::npos) << run.err;
    }
    ravelline_test::ExpectNoFarmFolder(scratch / "out");
  }
}

// A farm's folder left beside the outputs (a farm still running, or one
// killed outright) is named before anything is submitted.
TEST(CliFarmSubmissionTest, AnotherFarmsFolderIsNamed) {
  // A .ravelline-farm-* folder already exists under out before the run, as if another farm had
  // left it there.
  ScratchDir scratch;
  scratch.Write("rows.csv", "name,title.text\nada,Ada\ngrace,Grace\n");
  std::filesystem::create_directories(scratch / "out/.ravelline-farm-a1b2c3/logs");
  std::vector<std::string> args = ravelline_test::TemplateArgs();
  args.insert(args.end(), {"--data", (scratch / "rows.csv").string(), "-o", (scratch / "out/{name}").string(),
                           "--video", "none", "--farm", "slurm"});
  // sbatch exits 1, so the submission fails. The warning about the other folder still has to come
  // out first.
  const ToolRun run = RunTool(args, scratch, FakeSlurm(scratch, "exit 1\n"));
  EXPECT_NE(run.err.find("ravelline-render: warning: " + (scratch / "out/.ravelline-farm-a1b2c3").string() +
                         " is another farm's folder: a farm of these outputs may still be running"),
            std::string::npos)
      << run.err;
  // The warning must come before the submission's failure, which shows the check runs before
  // anything is submitted.
  EXPECT_LT(run.err.find("is another farm's folder"), run.err.find("sbatch failed")) << run.err;
  // The tool removes only the folder it made itself, so the pre-existing one must survive the
  // failed run.
  EXPECT_TRUE(std::filesystem::exists(scratch / "out/.ravelline-farm-a1b2c3")) << "not this farm's to remove";
}

} // namespace
