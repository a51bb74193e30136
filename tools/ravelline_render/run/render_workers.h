// A render split over worker processes (--jobs N). The module renders one
// frame at a time in a process, so a job uses several cores only through
// several processes, each with its own host and its own copy of the module.
//
// The tool forks its workers before it makes any host (a fork copies only the
// calling thread, and a host starts threads), so every worker starts from the
// job as the parent read and checked it: the same scene, the same overrides,
// nothing to parse again. Worker k of N renders frames k+1, k+1+N, ... of the
// range (FrameShare), writes their PNG files itself, and reports each frame
// to the parent through a pipe, with its pixels when the parent feeds a video.
// The parent counts frames as they come, hands the pixels to the video in
// frame order, holding at most one frame per worker (a worker waits to send
// the next), and collects each worker's end.
//
// A worker that fails reports its failure and stops. The parent keeps what
// the other workers report until none can fail at an earlier frame, then
// kills them and ends with the failure of the earliest frame: the line and
// the exit code a single process gives for the same job.
#pragma once

#include <functional>

#include "pf_world.h"
#include "tools/ravelline_render/run/frame_range.h"

namespace ravelline_render {

// What a worker's render does with each frame it finished.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // On the render thread that finished `frame`, frames in any order, several
  // at once: what can be done ahead of FrameRendered.
  virtual void FrameFinished(int /*frame*/, const PF_EffectWorld& /*world*/) {}
  // Frames in order, one at a time.
  virtual void FrameRendered(int frame, const PF_EffectWorld& world) = 0;
};

// Runs in each worker: renders the frames of the share into the sink (in the
// share's order). Throws what a single-process render throws.
using WorkerBody = std::function<void(int worker, const FrameShare& share, FrameSink& sink)>;

struct WorkerEvents {
  std::function<void(int frame)> rendered;                       // as workers report, in any order
  std::function<void(int frame, const PF_EffectWorld&)> deliver; // pixels in frame order; null: none wanted
  std::function<void(int frame)> abandoned;                      // a frame a stopped worker was rendering
};

// Renders `range` in `workers` processes (2 or more). Throws ReportedFailure
// with the earliest frame's failure, or RenderError when a worker cannot be
// started.
void RunRenderWorkers(const FrameRange& range, int workers, const WorkerBody& body, const WorkerEvents& events);

} // namespace ravelline_render
