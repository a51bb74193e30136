// Talking to Slurm through its commands, each started with an argument
// vector (no shell): sbatch submits, scontrol tells what became of a job
// (squeue shows only jobs still waiting or running, and sacct needs a
// database), scancel cancels. What they print is read by pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelline_render {

// One sbatch call of a farm.
struct SbatchCall {
  std::string sbatch;                   // the program
  std::string job_name;                 // --job-name
  std::string directory;                // --chdir
  std::string log_pattern;              // --output, a Slurm file name pattern (%A job, %a array index)
  std::string array;                    // --array ("0-3,5")
  std::string dependency;               // --dependency; empty: none
  std::vector<std::string> user_args;   // --farm-args, after the tool's own (so they may override them)
  std::string script;                   // the batch script
  std::vector<std::string> script_args; // its arguments: data, never text inside the script
};
std::vector<std::string> SbatchArguments(const SbatchCall& call);

// A path as a Slurm file name pattern: '%' doubled, so that it stays itself.
std::string SlurmPatternText(std::string_view path);

// "0-3,5,7-8" for the indexes, ascending.
std::string ArraySpec(std::vector<int> indexes);
// The indexes of "0-3,5,7-8%2" (a throttle after % is dropped); nullopt
// when the text is not an index list.
std::optional<std::vector<int>> ParseArraySpec(std::string_view text);

// The end a job reached, as scontrol shows it.
enum class SlurmState { kWaiting, kRunning, kDone, kFailed };
SlurmState StateNamed(std::string_view job_state);

// One job (or the pending part of an array job) as `scontrol show job
// --oneliner` prints it.
struct SlurmJobRecord {
  std::string job_id;
  std::string array_job_id; // empty for a job outside an array
  std::vector<int> array_tasks;
  std::string state; // JobState: PENDING, RUNNING, COMPLETED, FAILED, ...
  int exit_code = 0; // ExitCode=code:signal
  int signal = 0;
  std::string reason;
};
std::vector<SlurmJobRecord> ParseJobRecords(std::string_view text);

// A word as a POSIX shell reads it back: for showing commands (--dry-run).
std::string ShellQuoted(std::string_view word);

// The batch script every task runs. It holds no value of the job: the tool,
// the plan and the task's index come as its arguments and from Slurm.
std::string TaskScript();

} // namespace ravelline_render
