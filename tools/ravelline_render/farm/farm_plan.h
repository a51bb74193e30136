// The plan of a farm's work, kept as a file in the farm's folder, which every
// node reads: the command line as it was submitted, the module, a copy of the
// data file, and the tasks. Each task renders a row (or the one scene) or a
// range of its frames; a row whose frames were rendered in ranges and that has
// a video gets a join task, which encodes the finished frames into the video.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/ravelline_render/run/frame_range.h"

namespace ravelline_render {

// What --farm and its options ask for.
struct FarmRequest {
  bool slurm = false;
  std::optional<int> chunk_frames; // frames per task; none: a row per task
  int retries = 2;                 // submissions of a failed task after its first
  bool dry_run = false;
  std::vector<std::string> sbatch_args; // passed to sbatch as they are
};

constexpr int kMaxRetries = 10;

enum class FarmTaskKind { kRender, kJoin };

struct FarmTask {
  FarmTaskKind kind = FarmTaskKind::kRender;
  size_t row = 1;                   // the data file's row (from 1); 1 for a scene without data
  FrameRange frames;                // a render's frames; a join's: the row's
  bool range = false;               // a render of part of a row: PNG frames only, its video left to a join
  std::filesystem::path frames_dir; // where a range's frames go and a join reads them; empty: the row's own
};

struct FarmPlan {
  std::vector<std::string> arguments;        // the command line after the program's name
  std::filesystem::path directory;           // the working directory of the submission
  std::filesystem::path module;              // the module, absolute
  std::optional<std::filesystem::path> data; // the data file's copy in the farm's folder
  std::string data_name;                     // how messages name the data file: as the user gave it
  std::vector<FarmTask> tasks;               // renders first, then joins
};

// "row 3, frames 1-30", "frames 31-60", "the join of row 3", for messages.
// `place` names the row ("rows.csv: row 3 (line 4)"), empty for one scene.
std::string FarmTaskText(const FarmTask& task, const std::string& place);

// Writes the plan as JSON; the file takes its name when whole. Throws RenderError.
void WriteFarmPlan(const FarmPlan& plan, const std::filesystem::path& path);
// Throws InputError for a file that is not a plan.
FarmPlan ReadFarmPlan(const std::filesystem::path& path);

// The ranges of `chunk` frames that cover `range`, in order.
std::vector<FrameRange> SplitFrames(const FrameRange& range, int chunk);

} // namespace ravelline_render
