#include "tools/ravelline_render/farm/slurm_farm.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/interrupt.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/farm/slurm_commands.h"
#include "tools/ravelline_render/farm/stopped_farm.h"
#include "tools/ravelline_render/run/batch_job.h"

namespace ravelline_render {
namespace {

constexpr const char* kJobName = "ravelline";

struct SlurmPrograms {
  std::string sbatch, scontrol, scancel;
};

SlurmPrograms FindSlurm(const std::string& search_path, bool dry_run) {
  SlurmPrograms programs{FindProgram("sbatch", search_path), FindProgram("scontrol", search_path),
                         FindProgram("scancel", search_path)};
  if (dry_run) {
    if (programs.sbatch.empty()) programs.sbatch = "sbatch";
    return programs;
  }
  for (const auto& [name, path] : {std::pair{"sbatch", programs.sbatch}, std::pair{"scontrol", programs.scontrol},
                                   std::pair{"scancel", programs.scancel}}) {
    if (path.empty()) throw InputError(std::string("--farm slurm: ") + name + " is not on PATH");
  }
  return programs;
}

// The folder that holds every output: the deepest common folder of them all
// (a row's frames are its folder, so a scene's own).
std::filesystem::path OutputsFolder(const std::vector<const BatchRow*>& rows) {
  if (rows.size() == 1 && rows.front()->outputs.frames)
    return std::filesystem::absolute(rows.front()->outputs.dir).lexically_normal();
  std::optional<std::filesystem::path> common;
  for (const BatchRow* row : rows) {
    for (const std::filesystem::path& output :
         {row->outputs.frames ? row->outputs.dir : row->outputs.video.value_or(row->outputs.dir)}) {
      const std::filesystem::path folder = std::filesystem::absolute(output).lexically_normal().parent_path();
      if (!common) {
        common = folder;
        continue;
      }
      std::filesystem::path shared;
      for (auto a = common->begin(), b = folder.begin(); a != common->end() && b != folder.end() && *a == *b; ++a, ++b)
        shared /= *a;
      common = shared;
    }
  }
  return common.value_or(std::filesystem::current_path());
}

// Another farm's folder beside the one this farm makes: that farm may still
// be running (or was killed outright), and the rows that both farms submit would render twice.
void NoteOtherFarms(const std::filesystem::path& outputs, std::ostream& notes) {
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(outputs, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (it->path().filename().string().starts_with(".ravelline-farm-") && it->is_directory(ec))
      notes << "ravelline-render: warning: " << minihost::ShownName(it->path().string())
            << " is another farm's folder: a farm of these outputs may still be running, and the rows that both farms "
               "submit would render twice (remove the folder once no farm runs)\n";
  }
}

std::filesystem::path MakeFarmFolder(const std::filesystem::path& outputs) {
  std::error_code ec;
  std::filesystem::create_directories(outputs, ec);
  std::string pattern = (outputs / ".ravelline-farm-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw RenderError("cannot make the farm's folder in " + minihost::ShownName(outputs.string()) + ": " +
                      std::strerror(errno));
  return pattern;
}

void WriteTextFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file.flush()) throw RenderError("cannot write " + minihost::ShownName(path.string()));
}

// A task on the farm: where it is (job and array index) and how it goes.
struct TaskRun {
  std::string job;
  int attempts = 1;
  SlurmState state = SlurmState::kWaiting;
  std::string log;
};

// The last error (not a warning) the task's tool wrote in its log ("ravelline-render: " and
// the error), without the tool's name; else the log's last line.
std::string LastErrorLine(const std::string& log) {
  constexpr std::streamoff kTail = 64 * 1024;
  std::ifstream file(log, std::ios::binary | std::ios::ate);
  if (!file) return "its log " + minihost::ShownName(log) + " cannot be read";
  const std::streamoff size = file.tellg();
  file.seekg(std::max<std::streamoff>(0, size - kTail));
  std::string text(size_t(std::min(size, kTail)), '\0');
  file.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(file.gcount()));
  constexpr std::string_view kTool = "ravelline-render: ";
  for (size_t end = text.size(); end > 0;) {
    const size_t start = text.rfind('\n', end - 1);
    const size_t first = start == std::string::npos ? 0 : start + 1;
    const std::string_view line = std::string_view(text).substr(first, end - first);
    if (line.starts_with(kTool) && !line.substr(kTool.size()).starts_with("warning: "))
      return LastLine(text.substr(first + kTool.size(), end - first - kTool.size()));
    if (start == std::string::npos) break;
    end = start;
  }
  const std::string last = LastLine(text);
  return last.empty() ? "its log is empty" : last;
}

class Farm {
 public:
  Farm(SlurmPrograms programs, const FarmRequest& request, FarmPlan plan, std::vector<std::string> places,
       std::filesystem::path folder, std::ostream& err, bool quiet)
      : programs_(std::move(programs)),
        request_(request),
        plan_(std::move(plan)),
        places_(std::move(places)),
        folder_(std::move(folder)),
        err_(err),
        quiet_(quiet),
        runs_(plan_.tasks.size()) {}

  ~Farm() {
    if (!finished_) CancelAll();
  }

  SbatchCall Call(const std::vector<int>& tasks, const std::string& dependency) const {
    std::string exe = std::filesystem::canonical("/proc/self/exe").string();
    return SbatchCall{programs_.sbatch,
                      kJobName,
                      plan_.directory.string(),
                      SlurmPatternText((folder_ / "logs").string()) + "/%A_%a.log",
                      ArraySpec(tasks),
                      dependency,
                      request_.sbatch_args,
                      (folder_ / "task.sh").string(),
                      {exe, (folder_ / "plan.json").string()}};
  }

  std::vector<int> Renders() const { return TasksOf(FarmTaskKind::kRender); }
  std::vector<int> Joins() const { return TasksOf(FarmTaskKind::kJoin); }

  // Submits every task, then waits for them all. Throws RenderError when a
  // task fails for good, Interrupted on a stop signal, whatever failed on its
  // way; either way every job is cancelled first and its end awaited.
  void Run() {
    try {
      ThrowIfInterrupted();
      Submit(Renders(), "");
      if (!Joins().empty()) Submit(Joins(), "afterok:" + runs_[size_t(Renders().front())].job);
      Watch();
    } catch (...) {
      // Whatever failed, the jobs submitted so far are cancelled and their
      // end awaited before the farm's folder, which they write into, goes.
      Stop();
      const int signal = InterruptSignal();
      if (signal == 0) throw;
      throw Interrupted(signal, "stopped by " + SignalName(signal));
    }
    finished_ = true;
  }

  // What the stop line says of the jobs.
  void DescribeStop(StoppedFarm& stopped) const {
    stopped.jobs.assign(jobs_.begin(), jobs_.end());
    stopped.still_running = still_running_;
    stopped.waited = waited_;
  }

  // Whether the scheduler saw the task complete.
  bool TaskDone(size_t task) const { return runs_[task].state == SlurmState::kDone; }

 private:
  std::vector<int> TasksOf(FarmTaskKind kind) const {
    std::vector<int> tasks;
    for (size_t i = 0; i < plan_.tasks.size(); ++i) {
      if (plan_.tasks[i].kind == kind) tasks.push_back(int(i));
    }
    return tasks;
  }

  std::string Submit(const std::vector<int>& tasks, const std::string& dependency) {
    const ProgramOutput result = RunForOutput(SbatchArguments(Call(tasks, dependency)));
    std::string job = result.out.substr(0, result.out.find_first_of(";\n"));
    if (!ExitedWithZero(result.status) || job.empty() || job.find_first_not_of("0123456789") != std::string::npos)
      throw RenderError(
          SbatchFailureText(WaitStatusText(result.status), result.err, std::getenv("SLURM_CONF") != nullptr));
    for (const int task : tasks) {
      TaskRun& run = runs_[size_t(task)];
      run.job = job;
      run.state = SlurmState::kWaiting;
      run.log = (folder_ / "logs" / (job + "_" + std::to_string(task) + ".log")).string();
    }
    jobs_.insert(job);
    return job;
  }

  // The scheduler's word on every job still followed.
  std::map<std::pair<std::string, int>, SlurmJobRecord> Records() {
    std::map<std::pair<std::string, int>, SlurmJobRecord> records;
    for (const std::string& job : jobs_) {
      const ProgramOutput result = RunForOutput({programs_.scontrol, "show", "job", "--oneliner", job});
      if (!ExitedWithZero(result.status)) continue; // gone from the scheduler: the tasks are judged by their state
      for (const SlurmJobRecord& record : ParseJobRecords(result.out)) {
        const std::string array_job = record.array_job_id.empty() ? record.job_id : record.array_job_id;
        for (const int task : record.array_tasks) records[{array_job, task}] = record;
      }
    }
    return records;
  }

  void Watch() {
    std::string shown;
    while (true) {
      const auto records = Records();
      bool joins_blocked = false;
      for (size_t task = 0; task < runs_.size(); ++task) {
        TaskRun& run = runs_[task];
        if (run.state == SlurmState::kDone || run.state == SlurmState::kFailed) continue;
        const auto it = records.find({run.job, int(task)});
        if (it == records.end()) {
          if (++missing_[{run.job, int(task)}] < 5) continue; // not shown yet, or gone: wait a little
          run.state = SlurmState::kFailed;
        } else {
          run.state = StateNamed(it->second.state);
        }
        if (run.state != SlurmState::kFailed) continue;
        const int exit_code = it == records.end() ? -1 : it->second.exit_code;
        const int signal = it == records.end() ? 0 : it->second.signal;
        if (plan_.tasks[task].kind == FarmTaskKind::kJoin && it != records.end() &&
            it->second.reason.find("Dependency") != std::string::npos)
          continue; // a join whose renders failed: submitted again below
        Retry(int(task), exit_code, signal, joins_blocked);
      }
      if (joins_blocked) ResubmitJoins();
      const std::string progress = ProgressLine();
      if (!quiet_ && progress != shown) err_ << "ravelline-render: " << progress << "\n" << std::flush;
      shown = progress;
      if (AllDone()) return;
      PauseUnlessInterrupted(kFarmPollMilliseconds, 1);
      ThrowIfInterrupted();
    }
  }

  // Sleeps `milliseconds`, or less once the count of stop signals exceeds `signals`.
  static void PauseUnlessInterrupted(int milliseconds, int signals) {
    constexpr int kSlice = 50;
    for (int slept = 0; slept < milliseconds && InterruptCount() < signals; slept += kSlice)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSlice, milliseconds - slept)));
  }

  // Cancels every job and waits, at most kFarmStopWaitSeconds and until a
  // second stop signal, until the scheduler shows none waiting or running.
  // The tasks that completed meanwhile count as done.
  void Stop() {
    finished_ = true;
    CancelAll();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kFarmStopWaitSeconds);
    while (true) {
      std::set<std::string> active;
      std::map<std::pair<std::string, int>, SlurmJobRecord> records;
      try {
        records = Records();
      } catch (const std::exception&) {
        return; // the scheduler's commands cannot be run: nothing more to learn
      }
      for (const auto& [where, record] : records) {
        const SlurmState state = StateNamed(record.state);
        if (state == SlurmState::kWaiting || state == SlurmState::kRunning) active.insert(where.first);
        if (state == SlurmState::kDone && size_t(where.second) < runs_.size() &&
            runs_[size_t(where.second)].job == where.first)
          runs_[size_t(where.second)].state = SlurmState::kDone;
      }
      still_running_.assign(active.begin(), active.end());
      if (active.empty()) return;
      if (InterruptCount() > 1) {
        waited_ = false;
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline) return;
      PauseUnlessInterrupted(kFarmStopPollMilliseconds, 2);
    }
  }

  void Retry(int task, int exit_code, int signal, bool& joins_blocked) {
    TaskRun& run = runs_[size_t(task)];
    const FarmTask& what = plan_.tasks[size_t(task)];
    const std::string ended = exit_code < 0 ? "ended unseen by the scheduler"
                              : signal != 0 ? "ended by signal " + std::to_string(signal)
                                            : "failed with exit code " + std::to_string(exit_code);
    const std::string task_text =
        "task " + std::to_string(task) + " (" + FarmTaskText(what, places_[size_t(task)]) + ") ";
    const std::string error = LastErrorLine(run.log);
    if (run.attempts > request_.retries) {
      CancelAll();
      finished_ = true;
      throw RenderError(task_text + ended + " (" + std::to_string(run.attempts) +
                        (run.attempts == 1 ? " attempt" : " attempts") + "): " + error);
    }
    const int attempts = run.attempts + 1;
    Submit({task}, "");
    runs_[size_t(task)].attempts = attempts;
    if (!quiet_)
      err_ << "ravelline-render: " << task_text << ended << ": " << error << "; submitted again (attempt " << attempts
           << " of " << request_.retries + 1 << ")\n";
    if (what.kind == FarmTaskKind::kRender) joins_blocked = true;
  }

  // After a render was submitted again, the joins' dependency on the first
  // array job can never be met: they are cancelled and submitted again,
  // depending on the renders still to finish, by their own jobs.
  void ResubmitJoins() {
    std::vector<int> joins;
    std::set<std::string> cancelled;
    for (const int task : Joins()) {
      const TaskRun& run = runs_[size_t(task)];
      if (run.state == SlurmState::kDone) continue;
      joins.push_back(task);
      cancelled.insert(run.job);
    }
    if (joins.empty()) return;
    for (const std::string& job : cancelled) {
      RunForOutput({programs_.scancel, job});
      jobs_.erase(job);
    }
    std::string dependency;
    for (const int task : Renders()) {
      const TaskRun& run = runs_[size_t(task)];
      if (run.state == SlurmState::kDone) continue;
      dependency += (dependency.empty() ? "afterok:" : ":") + run.job + "_" + std::to_string(task);
    }
    const std::vector<int> attempts = [&] {
      std::vector<int> kept;
      for (const int task : joins) kept.push_back(runs_[size_t(task)].attempts);
      return kept;
    }();
    Submit(joins, dependency);
    for (size_t i = 0; i < joins.size(); ++i) runs_[size_t(joins[i])].attempts = attempts[i];
  }

  std::string ProgressLine() const {
    int done = 0, running = 0, waiting = 0;
    for (const TaskRun& run : runs_) {
      done += run.state == SlurmState::kDone;
      running += run.state == SlurmState::kRunning;
      waiting += run.state == SlurmState::kWaiting;
    }
    std::string jobs;
    for (const std::string& job : jobs_) jobs += (jobs.empty() ? "" : ",") + job;
    return "slurm job " + jobs + ": " + std::to_string(done) + " of " + std::to_string(runs_.size()) + " tasks done, " +
           std::to_string(running) + " running, " + std::to_string(waiting) + " waiting";
  }

  bool AllDone() const {
    for (const TaskRun& run : runs_) {
      if (run.state != SlurmState::kDone) return false;
    }
    return true;
  }

  void CancelAll() {
    for (const std::string& job : jobs_) {
      try {
        RunForOutput({programs_.scancel, job});
      } catch (const std::exception&) {
        // the first failure is already on its way
      }
    }
  }

  SlurmPrograms programs_;
  const FarmRequest& request_;
  FarmPlan plan_;
  std::vector<std::string> places_;
  std::filesystem::path folder_;
  std::ostream& err_;
  bool quiet_;
  std::vector<TaskRun> runs_;
  std::set<std::string> jobs_;
  std::map<std::pair<std::string, int>, int> missing_;
  bool finished_ = false;
  std::vector<std::string> still_running_; // after a stop: the jobs the scheduler still showed
  bool waited_ = true;                     // after a stop: false when a second signal ended the wait
};

// The tasks of the rows: a row each, or its ranges and a join.
void PlanTasks(const std::vector<const BatchRow*>& rows, const FarmRequest& request,
               const std::filesystem::path& folder, FarmPlan& plan, std::vector<std::string>& places, bool has_data) {
  std::vector<FarmTask> joins;
  std::vector<std::string> join_places;
  for (const BatchRow* row : rows) {
    const std::string place = has_data ? row->place : "";
    const int chunk = request.chunk_frames.value_or(row->frames.count());
    if (chunk >= row->frames.count()) {
      plan.tasks.push_back(FarmTask{FarmTaskKind::kRender, row->number, row->frames, false, {}});
      places.push_back(place);
      continue;
    }
    const std::filesystem::path frames_dir =
        row->outputs.frames ? std::filesystem::path() : folder / "frames" / ("row-" + std::to_string(row->number));
    for (const FrameRange& range : SplitFrames(row->frames, chunk)) {
      plan.tasks.push_back(FarmTask{FarmTaskKind::kRender, row->number, range, true, frames_dir});
      places.push_back(place);
    }
    if (row->outputs.video) {
      joins.push_back(FarmTask{FarmTaskKind::kJoin, row->number, row->frames, false, frames_dir});
      join_places.push_back(place);
    }
  }
  plan.tasks.insert(plan.tasks.end(), joins.begin(), joins.end());
  places.insert(places.end(), join_places.begin(), join_places.end());
}

void PrintDryRun(const Farm& farm, bool has_joins, const std::filesystem::path& folder, std::ostream& out) {
  out << "# " << (folder / "task.sh").string() << "\n";
  // The script is the tool's own text: written a line at a time, so that it
  // reads as the lines it holds.
  std::istringstream script(TaskScript());
  for (std::string line; std::getline(script, line);) out << line << "\n";
  const auto print = [&](const SbatchCall& call) {
    std::string line;
    for (const std::string& word : SbatchArguments(call)) line += (line.empty() ? "" : " ") + ShellQuoted(word);
    out << line << "\n";
  };
  out << "# submitted as\n";
  print(farm.Call(farm.Renders(), ""));
  if (has_joins) print(farm.Call(farm.Joins(), "afterok:<the job above>"));
  out << "# dry run: nothing was written or submitted\n";
}

// What a farm that ended early finished: the rows whose tasks all completed
// and whose outputs are whole (their records written, so that the same
// command skips them), the rows not finished, and of those the ranges whose
// PNG files stay.
struct FarmOutcome {
  std::vector<size_t> finished, unfinished;
  std::vector<std::string> kept_ranges;
};

FarmOutcome Outcome(const Farm& farm, const FarmPlan& plan, const std::vector<const BatchRow*>& rows, bool has_data) {
  FarmOutcome outcome;
  for (const BatchRow* row : rows) {
    bool all_done = true;
    for (size_t task = 0; task < plan.tasks.size(); ++task)
      all_done = all_done && (plan.tasks[task].row != row->number || farm.TaskDone(task));
    if (all_done && OutputsComplete(row->outputs, row->frames)) {
      outcome.finished.push_back(row->number);
      try {
        WriteRecord(row->outputs, row->record);
      } catch (const std::exception&) {
        // without its record the row renders again: nothing is lost
      }
      continue;
    }
    outcome.unfinished.push_back(row->number);
    if (!row->outputs.frames) continue; // a video-only row's frames were in the farm's folder
    for (size_t task = 0; task < plan.tasks.size(); ++task) {
      const FarmTask& what = plan.tasks[task];
      if (what.row == row->number && what.range && farm.TaskDone(task))
        outcome.kept_ranges.push_back(FarmTaskText(what, has_data ? "row " + std::to_string(row->number) : ""));
    }
  }
  return outcome;
}

void RemoveFarmFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// A stopped farm: its folder removed, and the line that names what it finished.
std::string StoppedText(int signal, const Farm& farm, const FarmPlan& plan, const std::vector<const BatchRow*>& rows,
                        const std::string& source, const std::filesystem::path& folder) {
  StoppedFarm stopped;
  stopped.signal = signal;
  stopped.source = source;
  farm.DescribeStop(stopped);
  FarmOutcome outcome = Outcome(farm, plan, rows, !source.empty());
  stopped.finished_rows = std::move(outcome.finished);
  stopped.kept_ranges = std::move(outcome.kept_ranges);
  RemoveFarmFolder(folder);
  return StoppedFarmText(stopped);
}

} // namespace

int FarmCommand(const RenderRequest& request, const std::string& data, bool force, const FarmRequest& farm,
                const std::vector<std::string>& arguments, bool quiet, std::ostream& out, std::ostream& err) {
  std::ostringstream discarded;
  std::ostream& notes = quiet ? static_cast<std::ostream&>(discarded) : err;
  const InterruptHandlers handlers;
  try {
    if (farm.chunk_frames && *farm.chunk_frames < 1)
      throw InputError("--chunk-frames " + std::to_string(*farm.chunk_frames) + ": expected a whole number from 1");
    if (farm.retries < 0 || farm.retries > kMaxRetries)
      throw InputError("--retries " + std::to_string(farm.retries) + ": expected a whole number from 0 to " +
                       std::to_string(kMaxRetries));
    if (request.jobs != 1) throw InputError("--jobs with --farm: each task renders on the cores Slurm gives it");
    const SlurmPrograms programs = FindSlurm(request.search_path, farm.dry_run);
    minihost::Host host;
    const BatchRequest batch{request, data, force, std::nullopt, {}};
    const BatchPlan checked = PlanBatch(batch, host, notes);
    if (const int signal = InterruptSignal(); signal != 0)
      throw Interrupted(signal, "stopped by " + SignalName(signal) + " before anything was submitted");

    const ChosenRows chosen = ChooseRows(checked, force);
    const std::vector<const BatchRow*>& rows = chosen.rows;
    if (!quiet && chosen.skipped > 0) out << SkippedRowsText(chosen.skipped) << "\n";
    if (!quiet && !chosen.changed.empty()) out << ChangedRowsText(chosen.changed) << "\n";
    if (rows.empty()) return kExitOk;

    const std::filesystem::path outputs = OutputsFolder(rows);
    if (!farm.dry_run) NoteOtherFarms(outputs, notes);
    const std::filesystem::path folder = farm.dry_run ? outputs / ".ravelline-farm-XXXXXX" : MakeFarmFolder(outputs);
    FarmPlan plan;
    plan.arguments = arguments;
    plan.directory = std::filesystem::current_path();
    plan.module = std::filesystem::absolute(request.module_path);
    if (!data.empty()) {
      plan.data = folder / ("rows" + std::filesystem::path(data).extension().string());
      plan.data_name = checked.table.source;
    }
    std::vector<std::string> places;
    PlanTasks(rows, farm, folder, plan, places, !data.empty());
    const bool has_joins = plan.tasks.back().kind == FarmTaskKind::kJoin;

    Farm run(programs, farm, plan, places, folder, err, quiet);
    if (farm.dry_run) {
      PrintDryRun(run, has_joins, folder, out);
      return kExitOk;
    }
    // The folder goes at the end, whatever the end is.
    const std::string source = data.empty() ? std::string() : checked.table.source;
    try {
      // A row's record is written once the farm finished it.
      for (const BatchRow* row : rows) RemoveRecord(row->outputs);
      std::filesystem::create_directories(folder / "logs");
      if (plan.data) std::filesystem::copy_file(data, *plan.data);
      WriteTextFile(folder / "task.sh", TaskScript());
      WriteFarmPlan(plan, folder / "plan.json");
      run.Run();
      for (const BatchRow* row : rows) {
        if (!OutputsComplete(row->outputs, row->frames))
          throw RenderError(row->place + ": the farm's tasks ended but the outputs are not complete");
      }
      for (const BatchRow* row : rows) WriteRecord(row->outputs, row->record);
    } catch (const Interrupted& stop) {
      throw Interrupted(stop.signal(), StoppedText(stop.signal(), run, plan, rows, source, folder));
    } catch (...) {
      // The failure's own line, then what the farm finished.
      const int code = ReportFailure(err);
      const FarmOutcome outcome = Outcome(run, plan, rows, !data.empty());
      RemoveFarmFolder(folder);
      err << "ravelline-render: "
          << FailedFarmText(minihost::ShownName(folder.string()), source, outcome.finished, outcome.unfinished) << "\n";
      return code;
    }
    RemoveFarmFolder(folder);
    if (!quiet) {
      out << "rendered "
          << (data.empty()       ? "the scene"
              : rows.size() == 1 ? "1 row"
                                 : std::to_string(rows.size()) + " rows")
          << " on Slurm: " << rows.front()->outputs.video.value_or(rows.front()->outputs.dir).string();
      if (rows.size() > 1) out << " ... " << rows.back()->outputs.video.value_or(rows.back()->outputs.dir).string();
      out << "\n";
    }
    return kExitOk;
  } catch (...) {
    return ReportFailure(err);
  }
}

} // namespace ravelline_render
