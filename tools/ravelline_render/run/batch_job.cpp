#include "tools/ravelline_render/run/batch_job.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

#include "minihost/render/layer_frame.h"
#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/interrupt.h"
#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/output_files.h"
#include "tools/ravelline_render/output/video_feed.h"
#include "tools/ravelline_render/run/cores.h"
#include "tools/ravelline_render/run/host_setup.h"
#include "tools/ravelline_render/run/stacked_instances.h"
#include "tools/ravelline_render/run/text_coverage.h"
#include "tools/ravelline_render/scene/demo_scene.h"
#include "tools/ravelline_render/scene/frame_margin_note.h"
#include "tools/ravelline_render/scene/param_names.h"

namespace ravelline_render {
namespace {

// Lines said once: a note every row would repeat (a missing character, a
// fill colour) is shown for the first row that has it.
class OnceNotes {
 public:
  explicit OnceNotes(std::ostream& notes) : notes_(notes) {}
  void Forward(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (seen_.insert(line).second) notes_ << line << "\n";
    }
  }

 private:
  std::ostream& notes_;
  std::set<std::string> seen_;
};

SceneDocument LoadTemplate(const RenderRequest& request) {
  SceneDocument document =
      request.scene ? LoadSceneFile(*request.scene) : ParseSceneText(DemoSceneJson(), "built-in demo scene", "demo");
  for (const std::string& assignment : request.sets) ApplyOverride(document, assignment);
  return document;
}

// Whether a column sets a scene value: a path with a dot, or an effect
// parameter's identifier. Other columns only name outputs.
bool SetsSceneValue(const std::string& column) {
  return column.find('.') != std::string::npos || ParamDiskId(column).has_value();
}

// Every column either sets a value or names an output (checked when
// `strict`). Throws InputError.
std::vector<bool> AppliedColumns(const DataTable& table, const std::set<std::string>& named, bool strict) {
  std::vector<bool> applied;
  for (const std::string& column : table.columns) {
    const bool sets = SetsSceneValue(column);
    if (strict && !sets && named.count(column) == 0)
      throw InputError(table.source + ": the column " + ShownText(column) +
                       " names no scene value (NAME.KEY, a.b.c or a parameter's identifier) and no output name "
                       "uses it");
    applied.push_back(sets);
  }
  return applied;
}

// The row's scene: the template with the row's cells in.
SceneDocument RowDocument(const SceneDocument& base, const DataTable& table, const DataRow& row,
                          const std::vector<bool>& applied) {
  SceneDocument document = base;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (!applied[i] || !row.cells[i]) continue;
    const std::string origin = RowPlace(table, row) + ", column " + ShownText(table.columns[i]);
    ApplyOverrideValue(document, table.columns[i], row.cells[i]->value, row.cells[i]->typed, origin);
  }
  return document;
}

// What the user reads about a bad row: the row first.
std::string BadRowText(const std::string& place, const std::string& what) {
  return what.rfind(place, 0) == 0 ? what : place + ": " + what;
}

// A bad row's error as a column's when it says what every row with a cell in
// that column says (a misspelt header): one line for them all, "rows.csv:
// column title.DELAY_FRAME (rows 1-3, 5): layers[0].DELAY_FRAME: unknown key ...".
std::vector<std::string> MergedColumnErrors(const DataTable& table,
                                            const std::vector<std::pair<const DataRow*, std::string>>& bad) {
  struct Group {
    std::string column, rest;
    std::vector<size_t> rows;
    std::string first; // the line of its first row
  };
  std::vector<Group> groups;
  for (const auto& [row, text] : bad) {
    const std::string place = RowPlace(table, *row);
    std::optional<Group> found;
    for (const std::string& column : table.columns) {
      const std::string prefix = place + ", column " + ShownText(column) + ": ";
      if (text.rfind(prefix, 0) == 0) found = Group{column, text.substr(prefix.size()), {}, text};
    }
    if (!found) {
      groups.push_back(Group{"", "", {row->number}, text});
      continue;
    }
    const auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& group) {
      return !group.column.empty() && group.column == found->column && group.rest == found->rest;
    });
    if (same != groups.end()) {
      same->rows.push_back(row->number);
    } else {
      found->rows.push_back(row->number);
      groups.push_back(*found);
    }
  }
  std::vector<std::string> lines;
  for (const Group& group : groups) {
    if (group.rows.size() < 2) {
      lines.push_back(group.first);
      continue;
    }
    lines.push_back(table.source + ": column " + ShownText(group.column) + " (rows " + NumberRanges(group.rows) +
                    "): " + group.rest);
  }
  return lines;
}

// A column that sets a scene value but is empty in every row changes nothing:
// likely a header misspelt or a column left to fill.
void NoteEmptyColumns(const DataTable& table, const std::vector<bool>& applied, std::ostream& notes) {
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (!applied[i] || table.rows.empty()) continue;
    const bool empty = std::all_of(table.rows.begin(), table.rows.end(),
                                   [&](const DataRow& row) { return i >= row.cells.size() || !row.cells[i]; });
    if (empty)
      notes << "ravelline-render: warning: " << table.source << ": the column " << ShownText(table.columns[i])
            << " is empty in every row, so it changes nothing\n";
  }
}

[[noreturn]] void ThrowBadRows(const std::vector<std::string>& bad, size_t bad_rows, size_t rows) {
  std::vector<std::string> lines(bad.begin(), bad.begin() + std::ptrdiff_t(std::min(bad.size(), kMaxListedBadRows)));
  if (bad.size() > kMaxListedBadRows)
    lines.push_back("and " + std::to_string(bad.size() - kMaxListedBadRows) + " more");
  lines.push_back(std::to_string(bad_rows) + " of " + std::to_string(rows) + (rows == 1 ? " row is" : " rows are") +
                  " bad; nothing was rendered");
  throw InputErrorList(std::move(lines));
}

// Checks one row and makes it ready. Throws InputError for a bad row.
BatchRow CheckRow(const BatchRequest& request, const SceneDocument& base, const DataTable& table,
                  const DataRow& data_row, const std::vector<bool>& applied, VideoFormat video, minihost::Host& host,
                  OnceNotes& notes, FileHashes& hashes, MissingScripts& missing) {
  BatchRow row{data_row.number, RowPlace(table, data_row), request.render, {}, {}, {}, {}};
  row.document = RowDocument(base, table, data_row, applied);
  const bool has_data = !table.columns.empty();
  if (has_data && !request.render.output_dir.empty())
    row.request.output_dir = ExpandOutputName(request.render.output_dir.string(), table, data_row);
  if (has_data && request.render.video_file)
    row.request.video_file = ExpandOutputName(request.render.video_file->string(), table, data_row);
  const SceneSetup setup = RowSetup(row);
  row.frames = JobFrames(row.request, setup);
  row.outputs = OutputsOf(row.request, row.document, video);
  row.record = RowRecord(row.request, table, data_row, setup, row.frames, video, hashes);
  std::ostringstream said;
  // A data file's missing characters are said once for all rows, by script.
  NoteTextShortfalls(row.document, setup, said, !has_data);
  if (has_data) missing.Add(row.number, MissingCharacters(setup));
  NoteFrameMargins(row.document, said);
  NoteReplacedInstances(row.document, setup, said);
  // A composition frame the encoder refuses is a bad row; a layer's frame is
  // known only once the host renders it.
  if (video != VideoFormat::kNone && row.request.output == FrameOutput::kComp) {
    CheckVideoFrameSize(video, row.request, [&](int downsample) { return CompFrameSize(setup.comp, downsample); });
  }
  PlaceSceneInHost(host, setup);
  SetUpSceneEffects(host, row.document, setup, row.request.press_button, SceneSetUpStage::kValues, said);
  notes.Forward(said.str());
  return row;
}

void CheckNoClash(const BatchPlan& plan) {
  std::vector<RowOutputs> outputs;
  for (const BatchRow& row : plan.rows) outputs.push_back(row.outputs);
  const std::optional<OutputClash> clash = FindOutputClash(outputs);
  if (!clash) return;
  throw InputError(plan.table.source + ": rows " + std::to_string(plan.rows[clash->first].number) + " and " +
                   std::to_string(plan.rows[clash->second].number) + " both write " + ShownText(clash->path.string()) +
                   "; give every row outputs of its own with a {column} in -o or --video-file");
}

// The row's output folders, made; what an earlier run left unfinished, and
// the record of what made its outputs, removed.
void PrepareOutputs(const BatchRow& row) {
  if (row.outputs.frames || !row.request.video_file) MakeDirectory(row.outputs.dir, "-o");
  if (row.outputs.video && row.request.video_file && row.outputs.video->has_parent_path())
    MakeDirectory(row.outputs.video->parent_path(), "--video-file");
  RemoveUnfinished(row.outputs, row.frames);
  RemoveRecord(row.outputs);
}

// Runs `step`; a failure names the row it happened in.
template <typename Step>
void InRow(const BatchRow& row, Step step) {
  try {
    step();
  } catch (const Interrupted&) {
    throw;
  } catch (const InputError& e) {
    throw InputError(BadRowText(row.place, e.what()));
  } catch (const ReportedFailure&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw RenderError(BadRowText(row.place, e.what()));
  }
}

// "stopped by SIGINT: kept 2 rows (out/ada ... out/grace); the frames
// written whole stay, the unfinished files are removed, and the same command
// renders the rest": the line a batch stopped by a signal ends with (the
// frames named only when the rows write them, and the video of the row
// rendered last when it was still encoding).
std::string StoppedBatchText(int signal, const std::vector<std::filesystem::path>& done, bool frames,
                             const std::optional<std::filesystem::path>& unfinished_video) {
  std::string text = "stopped by " + SignalName(signal) + ": ";
  if (done.empty()) {
    text += "no row was finished";
  } else {
    text += "kept " + std::to_string(done.size()) + (done.size() == 1 ? " row (" : " rows (") +
            minihost::ShownName(done.front().string());
    if (done.size() > 1) text += " ... " + minihost::ShownName(done.back().string());
    text += ")";
  }
  // The progress counted that row as rendered: say what became of it.
  if (unfinished_video)
    text += "; the video of the row rendered last, " + minihost::ShownName(unfinished_video->string()) +
            ", was still being encoded and is removed";
  return text +
         (frames ? "; the frames written whole stay, the unfinished files are removed"
                 : "; the unfinished files are removed") +
         ", and the same command renders the rest";
}

} // namespace

ChosenRows ChooseRows(const BatchPlan& plan, bool force) {
  ChosenRows chosen;
  const bool has_data = !plan.table.columns.empty();
  for (const BatchRow& row : plan.rows) {
    if (force || !OutputsComplete(row.outputs, row.frames)) {
      chosen.rows.push_back(&row);
      continue;
    }
    if (const std::optional<std::string> why = RecordDifference(row.outputs, row.record)) {
      chosen.rows.push_back(&row);
      chosen.changed.push_back((has_data ? "row " + std::to_string(row.number) : std::string("the scene")) + ": " +
                               *why);
      continue;
    }
    ++chosen.skipped;
  }
  return chosen;
}

std::string SkippedRowsText(size_t skipped) {
  return "skipped " + std::to_string(skipped) + (skipped == 1 ? " row" : " rows") +
         " whose outputs are complete (--force renders them again)";
}

std::string ChangedRowsText(const std::vector<std::string>& changed) {
  std::string text =
      std::to_string(changed.size()) + (changed.size() == 1 ? " row changed since its outputs were made ("
                                                            : " rows changed since their outputs were made (");
  for (size_t i = 0; i < changed.size() && i < kMaxListedChangedRows; ++i) text += (i == 0 ? "" : "; ") + changed[i];
  if (changed.size() > kMaxListedChangedRows)
    text += "; and " + std::to_string(changed.size() - kMaxListedChangedRows) + " more";
  return text + ")";
}

SceneDocument RowSceneDocument(const SceneDocument& base, const DataTable& table, const DataRow& row) {
  return RowDocument(base, table, row, AppliedColumns(table, {}, false));
}

SceneSetup RowSetup(const BatchRow& row) {
  return WithSceneSource(row.document, [&] { return ReadSceneSetup(row.document.json, row.document.dir); });
}

RowOutputs OutputsOf(const RenderRequest& row_request, const SceneDocument& document, VideoFormat video) {
  RowOutputs outputs;
  outputs.dir = OutputDir(row_request, document);
  outputs.frames = row_request.write_frames;
  if (video != VideoFormat::kNone) outputs.video = VideoFile(row_request, document, video);
  return outputs;
}

BatchPlan PlanBatch(const BatchRequest& request, minihost::Host& host, std::ostream& notes) {
  const RenderRequest& render = request.render;
  if (render.jobs != 1)
    throw InputError("--jobs with --data: a batch renders its rows in one process on every core; leave --jobs out");
  if (render.save_project)
    throw InputError("--save-project with --data or --farm: save the scene in a render of its own");
  const std::optional<VideoFormat> requested_video = CheckRenderOptions(render);
  const SceneDocument base = LoadTemplate(render);
  WithSceneSource(base, [&] { return ReadSceneSetup(base.json, base.dir); });

  BatchPlan plan;
  const bool has_data = !request.data.empty();
  if (has_data) {
    plan.table = LoadDataFile(request.data);
    if (!request.data_name.empty()) plan.table.source = request.data_name;
  } else {
    // One scene: a table of one row without columns.
    plan.table.source = base.source;
    plan.table.rows.push_back(DataRow{1, 0, {}});
  }
  // Several rows need outputs of their own: a name from their cells.
  if (has_data && plan.table.rows.size() > 1 && !HasPlaceholders(render.output_dir.string()) &&
      !(render.video_file && HasPlaceholders(render.video_file->string()))) {
    const std::string named_by = render.video_file && !render.write_frames
                                     ? "--video-file " + ShownText(render.video_file->string())
                                 : render.output_dir.empty() ? std::string("-o (out/<scene name> by default)")
                                                             : "-o " + ShownText(render.output_dir.string());
    throw InputError(named_by + " names one output for the " + std::to_string(plan.table.rows.size()) + " rows of " +
                     plan.table.source + "; put a {column} in it (-o 'out/{name}'), so that each row has its own");
  }
  std::set<std::string> named;
  if (has_data && !render.output_dir.empty()) {
    for (std::string& column : PatternColumns(render.output_dir.string(), "-o", plan.table)) named.insert(column);
  }
  if (has_data && render.video_file) {
    for (std::string& column : PatternColumns(render.video_file->string(), "--video-file", plan.table))
      named.insert(column);
  }
  // A farm's task (one row) renders what the submission checked, with its
  // names given as they are.
  const std::vector<bool> applied = AppliedColumns(plan.table, named, !request.only_row);
  if (request.only_row && (*request.only_row < 1 || *request.only_row > plan.table.rows.size()))
    throw InputError(plan.table.source + " has no row " + std::to_string(*request.only_row));

  StartModule(host, render.module_path);
  plan.video = ChooseVideo(render, requested_video, &plan.ffmpeg, notes);
  if (!request.only_row) NoteEmptyColumns(plan.table, applied, notes);
  OnceNotes once(notes);
  FileHashes hashes;
  MissingScripts missing;
  std::vector<std::pair<const DataRow*, std::string>> bad;
  for (const DataRow& data_row : plan.table.rows) {
    if (request.only_row && data_row.number != *request.only_row) continue;
    try {
      plan.rows.push_back(
          CheckRow(request, base, plan.table, data_row, applied, plan.video, host, once, hashes, missing));
    } catch (const InputError& e) {
      bad.emplace_back(&data_row, BadRowText(RowPlace(plan.table, data_row), e.what()));
    }
  }
  missing.Note(plan.table.source, notes);
  if (!bad.empty())
    ThrowBadRows(MergedColumnErrors(plan.table, bad), bad.size(), request.only_row ? 1 : plan.table.rows.size());
  CheckNoClash(plan);
  return plan;
}

BatchReport RunBatchJob(const BatchRequest& request, std::ostream& notes) {
  const int cores = UsableCores();
  const int render_threads = RenderThreadsFor(request.render, cores);
  minihost::Host host;
  host.pixel_threads = std::max(1, cores / render_threads);
  const BatchPlan plan = PlanBatch(request, host, notes);

  BatchReport report;
  // A farm's task renders what the submission chose, and leaves the records to it.
  const bool records = !request.only_row;
  ChosenRows chosen = ChooseRows(plan, request.force);
  report.skipped = chosen.skipped;
  report.changed = std::move(chosen.changed);
  const std::vector<const BatchRow*>& todo = chosen.rows;
  int total_frames = 0;
  for (const BatchRow* row : todo) total_frames += row->frames.count();
  Progress progress(request.render.progress_out != nullptr ? *request.render.progress_out : std::cerr,
                    request.render.progress, total_frames, int(todo.size()));
  // A row's video encodes while the next row renders; its end is awaited
  // (and any failure of ffmpeg reported) once that row is done.
  std::unique_ptr<VideoFeed> encoding;
  const BatchRow* encoding_row = nullptr;
  const auto finish_encoding = [&] {
    if (!encoding) return;
    InRow(*encoding_row, [&] {
      encoding->Finish();
      if (records) WriteRecord(encoding_row->outputs, encoding_row->record);
    });
    encoding.reset();
  };
  try {
    for (const BatchRow* row : todo) {
      std::unique_ptr<VideoFeed> video;
      InRow(*row, [&] {
        PrepareOutputs(*row);
        const SceneSetup setup = RowSetup(*row);
        PlaceSceneInHost(host, setup);
        std::ostringstream unsaid;
        SetUpSceneEffects(host, row->document, setup, row->request.press_button, SceneSetUpStage::kFull, unsaid);
        if (row->outputs.video) {
          video = std::make_unique<VideoFeed>(plan.ffmpeg, plan.video, FramesHaveAlpha(row->request, setup),
                                              *row->outputs.video, setup.comp.frame_rate,
                                              row->request.video_preset.value_or(std::string(kDefaultX264Preset)));
        }
        FeedAndCount sink(video.get(), progress);
        const bool has_faults = !setup.faults.missing_suites.empty() || !setup.faults.failing_calls.empty();
        Job job{row->request,      row->document, setup, row->frames, row->outputs.dir, has_faults ? 1 : render_threads,
                host.pixel_threads};
        RenderShare(host, job, WholeRange(row->frames), sink);
        if (video) video->EndInput();
      });
      finish_encoding();
      if (!video && records) InRow(*row, [&] { WriteRecord(row->outputs, row->record); });
      encoding = std::move(video);
      encoding_row = row;
      report.outputs.push_back(row->outputs.video.value_or(row->outputs.dir));
      ++report.rendered;
      progress.RowDone(); // rendered: its video may still be encoding
    }
    finish_encoding();
  } catch (...) {
    // A stop signal ends the batch whatever failed on the way; the unwinding
    // removes the unfinished files. The row whose video was still encoding
    // is not finished: the same command renders it again.
    const int signal = InterruptSignal();
    if (signal == 0) throw;
    std::vector<std::filesystem::path> done = report.outputs;
    std::optional<std::filesystem::path> unfinished_video;
    if (encoding) {
      unfinished_video = done.back();
      done.pop_back();
    }
    const bool frames = std::any_of(todo.begin(), todo.end(), [](const BatchRow* row) { return row->outputs.frames; });
    throw Interrupted(signal, StoppedBatchText(signal, done, frames, unfinished_video));
  }
  progress.Finish();
  return report;
}

int BatchCommand(const BatchRequest& request, bool quiet, std::ostream& out, std::ostream& err) {
  std::ostringstream discarded;
  std::ostream& notes = quiet ? static_cast<std::ostream&>(discarded) : err;
  const InterruptHandlers handlers;
  try {
    BatchRequest job = request;
    if (job.render.progress_out == nullptr) job.render.progress_out = &err;
    const BatchReport report = RunBatchJob(job, notes);
    if (quiet) return kExitOk;
    if (report.skipped > 0) out << SkippedRowsText(report.skipped) << "\n";
    if (!report.changed.empty()) out << ChangedRowsText(report.changed) << "\n";
    out << "rendered " << report.rendered << (report.rendered == 1 ? " row" : " rows");
    if (!report.outputs.empty()) {
      out << ": " << report.outputs.front().string();
      if (report.outputs.size() > 1) out << " ... " << report.outputs.back().string();
    }
    out << "\n";
    return kExitOk;
  } catch (...) {
    return ReportFailure(err);
  }
}

} // namespace ravelline_render
