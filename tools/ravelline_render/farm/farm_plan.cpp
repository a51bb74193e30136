/*
 * Converts a farm plan to and from JSON and splits a frame range into chunks. WriteFarmPlan turns
 * each task into an object with TaskJson and writes the whole plan atomically. ReadFarmPlan parses
 * it back and rebuilds each task with TaskOf, so the keys the two sides use must stay matched. Any
 * JSON error while reading becomes an InputError that names the file.
 */
#include "tools/ravelline_render/farm/farm_plan.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/atomic_file.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {
namespace {

using PlanJson = nlohmann::json;

PlanJson TaskJson(const FarmTask& task) {
  return PlanJson{{"kind", task.kind == FarmTaskKind::kJoin ? "join" : "render"},
                  {"row", task.row},
                  {"first", task.frames.first},
                  {"last", task.frames.last},
                  {"range", task.range},
                  {"frames_dir", task.frames_dir.string()}};
}

FarmTask TaskOf(const PlanJson& json) {
  FarmTask task;
  // Any kind other than "join" reads back as a render.
  task.kind = json.at("kind").get<std::string>() == "join" ? FarmTaskKind::kJoin : FarmTaskKind::kRender;
  task.row = json.at("row").get<size_t>();
  task.frames = FrameRange{json.at("first").get<int>(), json.at("last").get<int>()};
  task.range = json.at("range").get<bool>();
  task.frames_dir = json.at("frames_dir").get<std::string>();
  return task;
}

} // namespace

std::string FarmTaskText(const FarmTask& task, const std::string& place) {
  const std::string frames = "frames " + std::to_string(task.frames.first) + "-" + std::to_string(task.frames.last);
  // A join's text leaves out its frames; with an empty place it reads "the join of the scene".
  if (task.kind == FarmTaskKind::kJoin) return "the join of " + (place.empty() ? std::string("the scene") : place);
  // For example, place "row 3" with frames 1-30 gives "row 3, frames 1-30", and an empty place
  // gives just "frames 1-30".
  return place.empty() ? frames : place + ", " + frames;
}

void WriteFarmPlan(const FarmPlan& plan, const std::filesystem::path& path) {
  PlanJson tasks = PlanJson::array();
  for (const FarmTask& task : plan.tasks) tasks.push_back(TaskJson(task));
  // A plan without data stores null here, and ReadFarmPlan tests for that null before reading a
  // path.
  const PlanJson json{
      {"arguments", plan.arguments},    {"directory", plan.directory.string()},
      {"module", plan.module.string()}, {"data", plan.data ? PlanJson(plan.data->string()) : PlanJson()},
      {"data_name", plan.data_name},    {"tasks", tasks}};
  // WriteFileAtomically returns failure text only when the write fails. dump(1) indents by one
  // space.
  if (const auto failure = WriteFileAtomically(path, json.dump(1) + "\n"))
    throw RenderError("cannot write " + minihost::ShownName(path.string()) + ": " + *failure);
}

FarmPlan ReadFarmPlan(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw InputError("--farm-task " + minihost::ShownName(path.string()) + ": cannot open the plan");
  std::ostringstream text;
  text << file.rdbuf();
  try {
    const PlanJson json = PlanJson::parse(text.str());
    FarmPlan plan;
    plan.arguments = json.at("arguments").get<std::vector<std::string>>();
    plan.directory = json.at("directory").get<std::string>();
    plan.module = json.at("module").get<std::string>();
    if (!json.at("data").is_null()) plan.data = json.at("data").get<std::string>();
    plan.data_name = json.at("data_name").get<std::string>();
    for (const PlanJson& task : json.at("tasks")) plan.tasks.push_back(TaskOf(task));
    return plan;
  } catch (const PlanJson::exception& e) {
    throw InputError("--farm-task " + minihost::ShownName(path.string()) + ": not a farm plan: " + e.what());
  }
}

std::vector<FrameRange> SplitFrames(const FrameRange& range, int chunk) {
  std::vector<FrameRange> ranges;
  // The last chunk is clamped to range.last, so range 1-70 with chunk 30 gives 1-30, 31-60 and
  // 61-70. An empty range (first > last) gives no chunks. The chunk must be at least 1.
  for (int first = range.first; first <= range.last; first += chunk)
    ranges.push_back(FrameRange{first, std::min(range.last, first + chunk - 1)});
  return ranges;
}

} // namespace ravelline_render
