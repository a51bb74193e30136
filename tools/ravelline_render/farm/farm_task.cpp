/*
 * Runs one task of a farm plan on a node. FarmTaskCommand checks the index and switches to the
 * submission's working directory. It then pins the request to the plan's module, quiet progress
 * and one job, and builds a batch of the task's single row. A join goes to JoinRow, a ranged
 * render to RenderRange, and a whole row to RunBatchJob. Any exception becomes the exit code that
 * ReportFailure returns.
 */
#include "tools/ravelline_render/farm/farm_task.h"

#include <ostream>
#include <sstream>

#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/frame_join.h"
#include "tools/ravelline_render/output/video_feed.h"
#include "tools/ravelline_render/run/batch_job.h"

namespace ravelline_render {
namespace {

// A literal path as a name pattern: its braces doubled.
std::string LiteralPattern(const std::filesystem::path& path) {
  std::string text;
  for (const char c : path.string()) {
    text.push_back(c);
    // Doubling the braces keeps the folder literal when it is used as an output_dir pattern:
    // "out/{x}" becomes "out/{{x}}".
    if (c == '{' || c == '}') text.push_back(c);
  }
  return text;
}

void RenderRange(const FarmTask& task, BatchRequest batch, std::ostream& notes) {
  // For example, frames 31 to 60 become the text "31-60".
  batch.render.frames = std::to_string(task.frames.first) + "-" + std::to_string(task.frames.last);
  batch.render.write_frames = true;
  // A range writes PNG frames only; the row's join task later encodes the video from them.
  batch.render.video = VideoFormat::kNone;
  batch.render.video_file.reset();
  // An empty frames_dir keeps the row's own output folder.
  if (!task.frames_dir.empty()) batch.render.output_dir = LiteralPattern(task.frames_dir);
  RunBatchJob(batch, notes);
}

void JoinRow(const FarmTask& task, const BatchRequest& batch, std::ostream& notes) {
  minihost::Host host;
  // The plan is built again for the single row named in the batch, so the row's outputs and set-up
  // match those of the render tasks.
  const BatchPlan plan = PlanBatch(batch, host, notes);
  const BatchRow& row = plan.rows.front();
  if (!row.outputs.video) throw RenderError("the join has no video to write");
  const SceneSetup setup = RowSetup(row);
  VideoFeed video(plan.ffmpeg, plan.video, FramesHaveAlpha(row.request, setup), *row.outputs.video,
                  setup.comp.frame_rate, row.request.video_preset.value_or(std::string(kDefaultX264Preset)));
  // Frames are read from the farm's folder when the ranges wrote there, and otherwise from the
  // row's own folder.
  JoinFrames(task.frames_dir.empty() ? row.outputs.dir : task.frames_dir, task.frames.first, task.frames.last, video);
  video.Finish();
}

} // namespace

int FarmTaskCommand(const FarmPlan& plan, int index, RenderRequest request, std::ostream& out, std::ostream& err) {
  try {
    if (index < 0 || size_t(index) >= plan.tasks.size())
      throw InputError("--task " + std::to_string(index) + ": the plan has " + std::to_string(plan.tasks.size()) +
                       " tasks");
    // Switching first makes relative paths from the plan's command line resolve as they did at
    // submission.
    std::filesystem::current_path(plan.directory);
    const FarmTask& task = plan.tasks[size_t(index)];
    request.module_path = plan.module.string();
    request.progress = ProgressStyle::kQuiet;
    request.jobs = 1;
    // The third field, which FarmCommand fills with its force flag, is true here.
    BatchRequest batch{request, plan.data.value_or(std::filesystem::path()), true, task.row, plan.data_name};
    if (task.kind == FarmTaskKind::kJoin) {
      JoinRow(task, batch, err);
    } else if (task.range) {
      RenderRange(task, batch, err);
    } else {
      RunBatchJob(batch, err);
    }
    out << "task " << index << " done\n";
    return kExitOk;
  } catch (...) {
    return ReportFailure(err);
  }
}

} // namespace ravelline_render
