/*
 * Builds sbatch argument vectors and reads what Slurm's commands print, using pure functions with
 * no shared state. ArraySpec and ParseArraySpec convert between index lists and Slurm array text.
 * ParseJobRecords splits scontrol's one-line-per-job output into KEY=VALUE fields with Fields and
 * reads numbers with WholeNumber. StateNamed folds JobState names into four states. ShellQuoted
 * and TaskScript supply the dry-run display and the batch script.
 */
#include "tools/ravelline_render/farm/slurm_commands.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace ravelline_render {
namespace {

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Leftover characters, empty text, negatives and out-of-range values all give nullopt: "3x" and
  // "-1" are both rejected.
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0) return std::nullopt;
  return value;
}

// KEY=VALUE words of one line; a value runs to the next space.
std::map<std::string, std::string, std::less<>> Fields(std::string_view line) {
  std::map<std::string, std::string, std::less<>> fields;
  size_t at = 0;
  while (at < line.size()) {
    // When no space remains, find returns npos and min clamps it to the line's end. Runs of spaces
    // yield empty words, which are skipped.
    const size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view word = line.substr(at, end - at);
    // A word without '=', or one starting with '=', is ignored. A value may itself contain '=',
    // and a repeated key keeps its first value.
    if (const size_t equals = word.find('='); equals != std::string_view::npos && equals > 0)
      fields.emplace(std::string(word.substr(0, equals)), std::string(word.substr(equals + 1)));
    at = end + 1;
  }
  return fields;
}

} // namespace

std::vector<std::string> SbatchArguments(const SbatchCall& call) {
  // The tool's options come first so that user_args, added after them, can override them. The
  // script and its arguments go last, because sbatch treats everything after the script as the
  // script's own arguments.
  std::vector<std::string> args{call.sbatch,
                                "--parsable",
                                "--job-name=" + call.job_name,
                                "--chdir=" + call.directory,
                                "--output=" + call.log_pattern,
                                "--array=" + call.array};
  if (!call.dependency.empty()) args.push_back("--dependency=" + call.dependency);
  args.insert(args.end(), call.user_args.begin(), call.user_args.end());
  args.push_back(call.script);
  args.insert(args.end(), call.script_args.begin(), call.script_args.end());
  return args;
}

std::string SlurmPatternText(std::string_view path) {
  std::string text;
  for (const char c : path) {
    text.push_back(c);
    // Slurm reads '%' as a pattern escape, so "a%b" becomes "a%%b".
    if (c == '%') text.push_back('%');
  }
  return text;
}

std::string ArraySpec(std::vector<int> indexes) {
  // Sorting and removing duplicates first lets consecutive runs be found: {5,0,3,1,2,2} gives
  // "0-3,5". An empty list gives "".
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::string spec;
  for (size_t i = 0; i < indexes.size();) {
    size_t j = i;
    while (j + 1 < indexes.size() && indexes[j + 1] == indexes[j] + 1) ++j;
    if (!spec.empty()) spec += ",";
    spec += std::to_string(indexes[i]);
    if (j > i) spec += "-" + std::to_string(indexes[j]);
    i = j + 1;
  }
  return spec;
}

std::optional<std::vector<int>> ParseArraySpec(std::string_view text) {
  // The throttle is dropped: "0-3%2" reads as "0-3".
  text = text.substr(0, text.find('%'));
  std::vector<int> indexes;
  size_t at = 0;
  // Using <= means the part after the last comma is parsed too. Empty text or a trailing comma
  // leaves an empty part, which WholeNumber rejects.
  while (at <= text.size()) {
    const size_t end = std::min(text.find(',', at), text.size());
    const std::string_view part = text.substr(at, end - at);
    const size_t dash = part.find('-');
    const auto first = WholeNumber(part.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : WholeNumber(part.substr(dash + 1));
    // Reversed ranges such as "5-3", and spans of more than a million indexes, give nullopt.
    // Duplicates across parts are kept.
    if (!first || !last || *last < *first || *last - *first > 1000000) return std::nullopt;
    for (int i = *first; i <= *last; ++i) indexes.push_back(i);
    at = end + 1;
  }
  return indexes;
}

SlurmState StateNamed(std::string_view job_state) {
  if (job_state == "PENDING" || job_state == "CONFIGURING" || job_state == "REQUEUED" || job_state == "REQUEUE_HOLD" ||
      job_state == "REQUEUE_FED" || job_state == "RESV_DEL_HOLD" || job_state == "SUSPENDED" ||
      job_state == "STOPPED" || job_state == "RESIZING")
    return SlurmState::kWaiting;
  if (job_state == "RUNNING" || job_state == "COMPLETING" || job_state == "SIGNALING" || job_state == "STAGE_OUT")
    return SlurmState::kRunning;
  if (job_state == "COMPLETED") return SlurmState::kDone;
  // Any state not named above counts as failed.
  return SlurmState::kFailed; // FAILED, CANCELLED, TIMEOUT, NODE_FAIL, OUT_OF_MEMORY, PREEMPTED, BOOT_FAIL, ...
}

std::vector<SlurmJobRecord> ParseJobRecords(std::string_view text) {
  std::vector<SlurmJobRecord> records;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const auto fields = Fields(text.substr(at, end - at));
    at = end + 1;
    const auto job = fields.find("JobId");
    const auto state = fields.find("JobState");
    // Lines without both JobId and JobState, including blank lines, add no record.
    if (job == fields.end() || state == fields.end()) continue;
    SlurmJobRecord record;
    record.job_id = job->second;
    record.state = state->second;
    if (const auto it = fields.find("ArrayJobId"); it != fields.end()) record.array_job_id = it->second;
    if (const auto it = fields.find("ArrayTaskId"); it != fields.end()) {
      // An ArrayTaskId that does not parse leaves array_tasks empty, as it is for a job outside an
      // array.
      if (auto tasks = ParseArraySpec(it->second)) record.array_tasks = *tasks;
    }
    if (const auto it = fields.find("ExitCode"); it != fields.end()) {
      const size_t colon = it->second.find(':');
      // "1:0" gives exit code 1 and signal 0, and "0:9" gives signal 9. Parts that do not parse
      // read as 0.
      record.exit_code = WholeNumber(std::string_view(it->second).substr(0, colon)).value_or(0);
      if (colon != std::string::npos)
        record.signal = WholeNumber(std::string_view(it->second).substr(colon + 1)).value_or(0);
    }
    if (const auto it = fields.find("Reason"); it != fields.end()) record.reason = it->second;
    records.push_back(std::move(record));
  }
  return records;
}

std::string ShellQuoted(std::string_view word) {
  // Words of letters, digits and the listed punctuation pass unquoted; an empty word is never
  // plain, so it becomes ''.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("_-./=:,%+@").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(word);
  std::string quoted = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// exec replaces the shell with the tool, so the tool's exit status becomes the task's status in
// Slurm.
std::string TaskScript() {
  return "#!/bin/sh\n"
         "# One task of a ravelline-render farm: $1 is the tool, $2 the plan in the farm's folder;\n"
         "# Slurm gives the task's index.\n"
         "exec \"$1\" --farm-task \"$2\" --task \"$SLURM_ARRAY_TASK_ID\"\n";
}

} // namespace ravelline_render
