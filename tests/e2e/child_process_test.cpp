// The programs the tool runs to their end (the scheduler's commands, ffmpeg's
// listings) start in a process group of their own, so a terminal's Ctrl-C
// reaches the tool alone; the children it streams through stay in its group.
#include "tools/ravelline_render/base/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/ravelline_render/base/unique_fd.h"

namespace ravelline_render {
namespace {

// The process group of the shell that prints it, as /proc says.
pid_t GroupOfShell(const ProgramOutput& output) {
  // /proc/PID/stat: pid (comm) state ppid pgrp ...
  const std::string& stat = output.out;
  const size_t after_name = stat.rfind(')');
  if (after_name == std::string::npos) return -1;
  char state = 0;
  int parent = 0, group = 0;
  if (std::sscanf(stat.c_str() + after_name + 1, " %c %d %d", &state, &parent, &group) != 3) return -1;
  return group;
}

TEST(ChildProcessTest, AProgramRunToItsEndHasAProcessGroupOfItsOwn) {
  const ProgramOutput output = RunForOutput({"/bin/sh", "-c", "cat /proc/$$/stat"});
  ASSERT_TRUE(ExitedWithZero(output.status)) << output.err;
  const pid_t group = GroupOfShell(output);
  ASSERT_GT(group, 0) << output.out;
  EXPECT_NE(group, getpgrp());
}

TEST(ChildProcessTest, AStreamedProgramStaysInTheToolsGroup) {
  Pipe out = MakePipe();
  ChildProcess child = SpawnProgram({"/bin/sh", "-c", "cat /proc/$$/stat"}, ChildStreams{-1, out.write.get(), -1});
  out.write.Reset();
  ProgramOutput output;
  output.out = ReadToEnd(out.read.get());
  output.status = child.Wait();
  ASSERT_TRUE(ExitedWithZero(output.status));
  EXPECT_EQ(GroupOfShell(output), getpgrp());
}

// The "THP_enabled" line of a status file: 1, 0, or -1 when it has none.
int HugePagesLine(const std::string& status) {
  const size_t at = status.find("THP_enabled:");
  if (at == std::string::npos) return -1;
  return std::atoi(status.c_str() + at + 12);
}

// Huge pages are turned off for a program started without them, and for
// nothing else: the tool keeps its own setting, and the next program the
// one the tool has.
TEST(ChildProcessTest, AProgramStartedWithoutHugePagesHasThemOffAndTheToolKeepsItsOwn) {
  const int own = HugePagesLine(ReadToEnd(UniqueFd(open("/proc/self/status", O_RDONLY | O_CLOEXEC)).get()));
  const int setting = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
  if (own != 1 || setting != 0)
    GTEST_SKIP() << "huge pages are off for this test already, or /proc says nothing of them";
  for (const bool without : {true, false}) {
    Pipe out = MakePipe();
    ChildStreams streams{-1, out.write.get(), -1};
    streams.without_huge_pages = without;
    ChildProcess child = SpawnProgram({"/bin/cat", "/proc/self/status"}, streams);
    out.write.Reset();
    const std::string status = ReadToEnd(out.read.get());
    ASSERT_TRUE(ExitedWithZero(child.Wait()));
    EXPECT_EQ(HugePagesLine(status), without ? 0 : 1) << (without ? "without" : "with");
  }
  EXPECT_EQ(prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 0) << "the tool's own setting is as it was";
}

} // namespace
} // namespace ravelline_render
