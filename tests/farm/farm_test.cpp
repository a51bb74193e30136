// --farm slurm against a real Slurm: a single-node cluster that
// scripts/slurm-local starts (./scripts/test does, and exports SLURM_CONF).
// The farm's outputs are byte for byte those of a local render: a batch of
// rows, a scene in ranges joined into its video, and a task that fails once
// and is submitted again. Without a cluster the tests are skipped, unless
// RAVELLINE_REQUIRE_SLURM is set (CI), where that is a failure.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "batch_fixtures.h"
#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/interrupt.h"

namespace {

using ravelline_test::ExpectSameFiles;
using ravelline_test::kSpeakerRows;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;
using ravelline_test::StartedTool;
using ravelline_test::TemplateArgs;
using ravelline_test::ToolRun;

std::string PathEnv() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "";
}

// Whether a cluster answers; why not, when it does not.
std::string SlurmMissing() {
  if (std::getenv("SLURM_CONF") == nullptr) return "SLURM_CONF is not set (eval \"$(scripts/slurm-local start)\")";
  const std::string scontrol = ravelline_render::FindProgram("scontrol", PathEnv());
  if (scontrol.empty()) return "scontrol is not on PATH";
  if (!ravelline_render::ExitedWithZero(ravelline_render::RunForOutput({scontrol, "ping"}).status))
    return "the cluster in SLURM_CONF does not answer";
  return {};
}

class FarmTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = SlurmMissing();
    if (missing.empty()) return;
    if (std::getenv("RAVELLINE_REQUIRE_SLURM") != nullptr) FAIL() << "no Slurm cluster: " << missing;
    GTEST_SKIP() << "no Slurm cluster: " << missing;
  }

  // The local run and the farm's run of the same arguments, each into its own folder under scratch_.
  void RenderBothWays(std::vector<std::string> args, const std::string& out_name,
                      const std::vector<std::string>& farm_only, std::optional<std::string> path_env = std::nullopt) {
    const auto with_out = [&](const std::string& root) {
      std::vector<std::string> full = args;
      for (std::string& word : full) {
        const size_t at = word.find("@OUT@");
        if (at != std::string::npos) word.replace(at, 5, (scratch_ / root).string());
      }
      return full;
    };
    std::vector<std::string> local = with_out("local");
    local.push_back("-q");
    const ToolRun local_run = RunTool(local, scratch_);
    ASSERT_EQ(local_run.exit_code, 0) << local_run.err;
    std::vector<std::string> farm = with_out("farm");
    farm.insert(farm.end(), {"--farm", "slurm"});
    farm.insert(farm.end(), farm_only.begin(), farm_only.end());
    farm_run_ = path_env ? RunTool(farm, scratch_, *path_env) : RunTool(farm, scratch_);
    ASSERT_EQ(farm_run_.exit_code, 0) << farm_run_.err;
    // A scene rendered locally keeps no record (it is always rendered); on
    // the farm, which skips complete outputs, it does.
    std::vector<std::filesystem::path> records;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_ / "farm" / out_name)) {
      const std::filesystem::path local =
          scratch_ / "local" / std::filesystem::relative(entry.path(), scratch_ / "farm");
      if (entry.path().string().ends_with(".ravelline.json") && !std::filesystem::exists(local))
        records.push_back(entry.path());
    }
    for (const std::filesystem::path& record : records) {
      EXPECT_NE(ravelline_test::ReadWholeFile(record).find("\"version\""), std::string::npos) << record;
      std::filesystem::remove(record);
    }
    ExpectSameFiles(scratch_ / "farm" / out_name, scratch_ / "local" / out_name);
    // The farm's own folder is gone.
    ravelline_test::ExpectNoFarmFolder(scratch_ / "farm");
  }

  ScratchDir scratch_;
  ToolRun farm_run_;
};

TEST_F(FarmTest, ABatchOfFourRowsAsAnArrayJob) {
  scratch_.Write("rows.csv", kSpeakerRows);
  std::vector<std::string> args = TemplateArgs();
  args.insert(args.end(), {"--data", (scratch_ / "rows.csv").string(), "-o", "@OUT@/titles/{name}", "--video",
                           ravelline_test::VideoFormatHere()});
  RenderBothWays(args, "titles", {});
  EXPECT_NE(farm_run_.err.find("4 of 4 tasks done"), std::string::npos) << farm_run_.err;
  EXPECT_NE(farm_run_.out.find("rendered 4 rows on Slurm"), std::string::npos) << farm_run_.out;
}

TEST_F(FarmTest, A90FrameSceneInThreeRangesJoinedIntoItsVideo) {
  const std::string video = ravelline_test::VideoFormatHere();
  if (video == "none") GTEST_SKIP() << "no ffmpeg with libx264 to join into";
  // The frames are kept in one run and go through the farm's folder in the other.
  for (const std::string frames_out : {"png", "none"}) {
    SCOPED_TRACE(frames_out);
    std::vector<std::string> args = TemplateArgs("1-90", 16);
    args.insert(args.end(), {"-o", "@OUT@/scene-" + frames_out, "--video-file",
                             "@OUT@/scene-" + frames_out + "/title.mp4", "--frames-out", frames_out});
    RenderBothWays(args, "scene-" + frames_out, {"--chunk-frames", "30"});
    // Three ranges and their join.
    EXPECT_NE(farm_run_.err.find("4 of 4 tasks done"), std::string::npos) << farm_run_.err;
    EXPECT_NE(farm_run_.out.find("rendered the scene on Slurm: "), std::string::npos) << farm_run_.out;
  }
}

// The farm keeps the same records as a local batch (the folders above are
// equal, records included); a rerun submits exactly the rows that changed.
TEST_F(FarmTest, ARerunSubmitsTheRowsThatChanged) {
  scratch_.Write("rows.csv", "name,title.text\nada,Ada\ngrace,Grace\n");
  std::vector<std::string> args = TemplateArgs();
  args.insert(args.end(), {"--data", (scratch_ / "rows.csv").string(), "-o", (scratch_ / "titles/{name}").string(),
                           "--video", "none", "--farm", "slurm"});
  const ToolRun first = RunTool(args, scratch_);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "titles/grace.ravelline.json"));
  scratch_.Write("rows.csv", "name,title.text\nada,Ada\ngrace,Grace H\n");
  const ToolRun rerun = RunTool(args, scratch_);
  ASSERT_EQ(rerun.exit_code, 0) << rerun.err;
  EXPECT_NE(rerun.out.find("skipped 1 row whose outputs are complete"), std::string::npos) << rerun.out;
  EXPECT_NE(rerun.out.find("1 row changed since its outputs were made (row 2: its cells)"), std::string::npos)
      << rerun.out;
  EXPECT_NE(rerun.err.find("1 of 1 tasks done"), std::string::npos) << rerun.err;
  EXPECT_NE(ravelline_test::ReadWholeFile(scratch_ / "titles/grace.ravelline.json").find("Grace H"), std::string::npos);
}

// ffmpeg fails the first time it is asked to encode, then works: a task
// that fails once.
std::filesystem::path FlakyFfmpeg(const ScratchDir& scratch, bool always) {
  const std::string real = ravelline_test::FfmpegOnPath();
  const std::filesystem::path bin = scratch / "flaky-bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "ffmpeg") << "#!/bin/sh\n"
                                   "case \" $* \" in *' pipe:0 '*)\n"
                                << (always ? "  exit 1 ;;\n"
                                           : "  mkdir '" + (scratch / "failed-once").string() +
                                                 "' 2>/dev/null && exit 1 ;;\n")
                                << "esac\n"
                                   "exec '"
                                << real << "' \"$@\"\n";
  std::filesystem::permissions(bin / "ffmpeg", std::filesystem::perms::owner_all);
  return bin;
}

TEST_F(FarmTest, ATaskThatFailsOnceIsSubmittedAgainOnItsOwn) {
  if (ravelline_test::VideoFormatHere() == "none") GTEST_SKIP() << "no ffmpeg with libx264";
  scratch_.Write("rows.csv", kSpeakerRows.substr(0, kSpeakerRows.find("\"katherine")));
  std::vector<std::string> args = TemplateArgs();
  args.insert(args.end(), {"--data", (scratch_ / "rows.csv").string(), "-o", "@OUT@/titles/{name}"});
  const std::filesystem::path bin = FlakyFfmpeg(scratch_, false);
  RenderBothWays(args, "titles", {}, bin.string() + ":" + PathEnv());
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "failed-once"));
  // The failed attempt's line carries the error its log ends with.
  EXPECT_NE(farm_run_.err.find("failed with exit code 1: "), std::string::npos) << farm_run_.err;
  EXPECT_NE(farm_run_.err.find("submitted again (attempt 2 of 3)"), std::string::npos) << farm_run_.err;
  EXPECT_NE(farm_run_.err.find("2 of 2 tasks done"), std::string::npos) << farm_run_.err;
}

// A range fails once (a folder stands where its frame 31 goes, until its
// log says it failed): the range is submitted again on its own, and the join
// waits for the new job rather than for the failed array.
TEST_F(FarmTest, ARangeSubmittedAgainIsWhatTheJoinWaitsFor) {
  if (ravelline_test::VideoFormatHere() == "none") GTEST_SKIP() << "no ffmpeg with libx264 to join into";
  const std::filesystem::path blocked = scratch_ / "farm/scene" / ravelline_test::FrameName(31);
  std::filesystem::create_directories(blocked);
  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    while (!stop) {
      std::error_code ec;
      for (auto it = std::filesystem::recursive_directory_iterator(scratch_ / "farm", ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().extension() == ".log" &&
            ravelline_test::ReadWholeFile(it->path()).find("ravelline-render:") != std::string::npos) {
          std::filesystem::remove_all(blocked, ec);
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::vector<std::string> args = TemplateArgs("1-60", 16);
  args.insert(args.end(), {"-o", "@OUT@/scene", "--video-file", "@OUT@/scene/title.mp4"});
  RenderBothWays(args, "scene", {"--chunk-frames", "30", "--retries", "5"});
  stop = true;
  watcher.join();
  EXPECT_NE(farm_run_.err.find("frames 31-60) failed with exit code 1"), std::string::npos) << farm_run_.err;
  EXPECT_NE(farm_run_.err.find("submitted again (attempt 2 of 6)"), std::string::npos) << farm_run_.err;
  EXPECT_NE(farm_run_.err.find("3 of 3 tasks done"), std::string::npos) << farm_run_.err;
}

// The line of a task that fails for good ends with its log's last error,
// which names the user's data file, not the farm's copy of it; the next line
// names the rows finished and the folder removed.
TEST_F(FarmTest, ATaskThatKeepsFailingEndsTheFarmWithItsError) {
  if (ravelline_test::VideoFormatHere() == "none") GTEST_SKIP() << "no ffmpeg with libx264";
  scratch_.Write("rows.csv", "name,title.text\nada,Ada\n");
  const std::string rows = (scratch_ / "rows.csv").string();
  std::vector<std::string> args = TemplateArgs();
  args.insert(args.end(),
              {"--data", rows, "-o", (scratch_ / "titles/{name}").string(), "--farm", "slurm", "--retries", "1"});
  const ToolRun run = RunTool(args, scratch_, FlakyFfmpeg(scratch_, true).string() + ":" + PathEnv());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("submitted again (attempt 2 of 2)"), std::string::npos) << run.err;
  const std::string marker =
      "rows.csv: row 1 (line 2), frames 1-4) failed with exit code 1 (2 attempts): " + rows + ": row 1 (line 2): ";
  const size_t at = run.err.rfind(marker);
  ASSERT_NE(at, std::string::npos) << run.err;
  const std::string error = run.err.substr(at + marker.size(), run.err.find('\n', at) - at - marker.size());
  EXPECT_NE(error.find("ffmpeg"), std::string::npos) << error;
  EXPECT_EQ(run.err.find(".ravelline-farm-", at),
            run.err.find("\nravelline-render: removed the farm's folder ", at) +
                std::string("\nravelline-render: removed the farm's folder ").size() +
                (scratch_ / "titles/ada/").string().size())
      << run.err;
  EXPECT_NE(run.err.find("no row of " + rows + " was finished; the same command renders the rest\n"), std::string::npos)
      << run.err;
  ravelline_test::ExpectNoFarmFolder(scratch_ / "titles");
}

TEST_F(FarmTest, BadRowsAreReportedBeforeAnythingIsSubmitted) {
  scratch_.Write("rows.csv", "name,title.DELAY_FRAMES\nada,lots\n");
  std::vector<std::string> args = TemplateArgs();
  args.insert(args.end(), {"--data", (scratch_ / "rows.csv").string(), "-o", (scratch_ / "titles/{name}").string(),
                           "--farm", "slurm"});
  const ToolRun run = RunTool(args, scratch_);
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_NE(run.err.find("rows.csv: row 1 (line 2), column title.DELAY_FRAMES"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("slurm job"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "titles"));
}

// `dir` holds frames 1 to `count` and no unfinished file.
bool OutputsAreWhole(const std::filesystem::path& dir, int count) {
  std::vector<std::string> want;
  for (int frame = 1; frame <= count; ++frame) want.push_back(ravelline_test::FrameName(frame));
  return ravelline_test::PngFiles(dir) == want && ravelline_test::UnfinishedFiles(dir).empty();
}

// A stop while the farm renders: a short row finishes, a long one is
// cancelled. The jobs end, the farm's folder goes, and the line names the
// finished row.
TEST_F(FarmTest, AStopSignalCancelsTheJobsAndNamesTheFinishedRows) {
  scratch_.Write("rows.csv",
                 "name,composition.duration\n"
                 "short,0.1\n"
                 "long,60\n");
  const std::string scontrol = ravelline_render::FindProgram("scontrol", PathEnv());
  for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string name = ravelline_render::SignalName(stop);
    SCOPED_TRACE(name);
    const std::filesystem::path out = scratch_ / name;
    std::vector<std::string> args{ravelline_test::Example("lower_third.json"),
                                  "--downsample",
                                  "8",
                                  "--data",
                                  (scratch_ / "rows.csv").string(),
                                  "-o",
                                  (out / "{name}").string(),
                                  "--video",
                                  "none",
                                  "--farm",
                                  "slurm"};
    StartedTool tool = ravelline_test::StartTool(args, scratch_);
    ASSERT_GT(tool.pid(), 0);
    const bool short_done = tool.WaitForErr(": 1 of 2 tasks done, 1 running", std::chrono::seconds(60));
    kill(tool.pid(), stop);
    const ToolRun run = tool.Wait();
    ASSERT_TRUE(short_done) << run.err;
    EXPECT_EQ(run.exit_code, ravelline_render::InterruptedExitCode(stop)) << run.err;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.err, found,
                                  std::regex("stopped by " + name +
                                             ": cancelled the Slurm job ([0-9]+); removed the farm's folder; "
                                             "finished row 1 of .*rows\\.csv.?; the same command renders the rest\n")))
        << run.err;
    // The scheduler shows the job ended (or has forgotten it).
    const ravelline_render::ProgramOutput job =
        ravelline_render::RunForOutput({scontrol, "show", "job", "--oneliner", found[1].str()});
    for (const std::string state : {"JobState=RUNNING", "JobState=PENDING", "JobState=COMPLETING"})
      EXPECT_EQ(job.out.find(state), std::string::npos) << job.out;
    EXPECT_TRUE(OutputsAreWhole(out / "short", 3));
    ravelline_test::ExpectNoFarmFolder(out);
  }
}

} // namespace
