// One task of a farm's plan, run on a node: a row (or the one scene) rendered
// as a local batch renders it, a range of its frames as PNG files, or the join
// of its frames into its video.
#pragma once

#include <iosfwd>

#include "tools/ravelline_render/farm/farm_plan.h"
#include "tools/ravelline_render/run/render_job.h"

namespace ravelline_render {

// Runs task `index` of `plan` with the request the plan's command line gives.
// Returns the exit code; a failure is one line on `err`.
int FarmTaskCommand(const FarmPlan& plan, int index, RenderRequest request, std::ostream& out, std::ostream& err);

} // namespace ravelline_render
