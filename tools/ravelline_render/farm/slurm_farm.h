// --farm slurm: the work of a scene or a batch as Slurm array jobs. Every row
// is checked first, as a local batch checks it. The tasks (a row each, or a
// range of --chunk-frames frames of a row) run `ravelline-render --farm-task`
// on the nodes; a row rendered in ranges is joined into its video by a
// dependent job, which reads the finished frames. The tool waits, showing the
// tasks' progress as the scheduler reports it, and submits a failed task again
// on its own, up to --retries times; the join then depends on the new job.
//
// The outputs go where the user names them, which must be a filesystem every
// node shares, as must the tool, its module and the fonts. The farm's own
// files (the plan, the batch script, a copy of the data file, the logs and the
// frames of a video-only row) stay in a folder under the outputs' folder,
// removed at the end; kept, with the logs, when a task fails for good.
//
// A stop signal (SIGINT, SIGTERM, SIGHUP) while the tool waits cancels every
// job it submitted, waits until the scheduler shows them ended (a second
// signal ends that wait), removes the farm's folder and names the rows that
// were finished; the same command renders the rest.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/ravelline_render/farm/farm_plan.h"
#include "tools/ravelline_render/run/render_job.h"

namespace ravelline_render {

// How often the tool asks the scheduler about its jobs (milliseconds).
constexpr int kFarmPollMilliseconds = 1000;
// After a stop signal: how long the tool waits for the cancelled jobs to end,
// and how often it asks meanwhile.
constexpr int kFarmStopWaitSeconds = 60;
constexpr int kFarmStopPollMilliseconds = 250;

// Submits the work of `request` (with `data`, a batch) and waits for it.
// `arguments` is the command line after the program's name, which every task
// parses again. Returns the exit code; a failure is one line on `err`.
int FarmCommand(const RenderRequest& request, const std::string& data, bool force, const FarmRequest& farm,
                const std::vector<std::string>& arguments, bool quiet, std::ostream& out, std::ostream& err);

} // namespace ravelline_render
