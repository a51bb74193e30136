// The programs the tool runs to their end (the scheduler's commands, ffmpeg's
// listings) start in a process group of their own, so a terminal's Ctrl-C
// reaches the tool alone; the children it streams through stay in its group.
#include "tools/ravelline_render/base/child_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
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

} // namespace
} // namespace ravelline_render
