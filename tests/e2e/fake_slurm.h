// Stand-ins for Slurm's commands, for the farm's tests that need no cluster:
// sbatch, scontrol and scancel as shell scripts in a folder put first on PATH.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "cli_tool_runner.h"

namespace ravelline_test {

// The PATH that finds them: sbatch runs `sbatch_body`, scontrol
// `scontrol_body`; scancel adds its arguments as a line to
// slurm-bin/scancel-calls.
inline std::string FakeSlurm(const ScratchDir& scratch, const std::string& sbatch_body,
                             const std::string& scontrol_body = "exit 0\n") {
  const std::filesystem::path bin = scratch / "slurm-bin";
  std::filesystem::create_directories(bin);
  for (const auto& [name, body] : {std::pair<std::string, std::string>{"sbatch", sbatch_body},
                                   {"scontrol", scontrol_body},
                                   {"scancel", "echo \"$@\" >> \"$(dirname \"$0\")/scancel-calls\"\n"}}) {
    std::ofstream(bin / name) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
  }
  const char* path = std::getenv("PATH");
  return bin.string() + ":" + (path != nullptr ? path : "");
}

} // namespace ravelline_test
