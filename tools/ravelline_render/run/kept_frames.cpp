/*
 * KeptFrames records finished frame numbers under a mutex, so render threads and workers can add
 * them at the same time. Sorted copies under the lock and sorts the copy, giving a snapshot.
 * StoppedRunText turns a StoppedRun into the run's last line.
 */
#include "tools/ravelline_render/run/kept_frames.h"

#include <algorithm>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/interrupt.h"
#include "tools/ravelline_render/output/png_output.h"

namespace ravelline_render {

void KeptFrames::Add(int frame) {
  std::lock_guard lock(mutex_);
  frames_.push_back(frame);
}

std::vector<int> KeptFrames::Sorted() const {
  std::lock_guard lock(mutex_);
  std::vector<int> frames = frames_;
  std::sort(frames.begin(), frames.end());
  return frames;
}

std::string StoppedRunText(const StoppedRun& run) {
  std::string text = "stopped by " + SignalName(run.signal) + ": ";
  std::vector<std::string> kept;
  // Only the count and the first and last file are named. With kept {3, 7, 9} of 50 the text reads
  // "3 of 50 frames (…frame 3 ... …frame 9)", which is not a claim that the frames between were
  // kept.
  if (run.write_frames && !run.kept.empty()) {
    std::string frames = std::to_string(run.kept.size()) + " of " + std::to_string(run.total_frames) +
                         (run.total_frames == 1 ? " frame (" : " frames (") +
                         minihost::ShownName(FramePath(run.dir, run.kept.front()).string());
    if (run.kept.size() > 1) frames += " ... " + minihost::ShownName(FramePath(run.dir, run.kept.back()).string());
    kept.push_back(frames + ")");
  }
  if (run.project) kept.push_back("the project " + minihost::ShownName(run.project->string()));
  // At most two things are kept (frames and project), joined with " and ".
  if (kept.empty()) {
    text += run.write_frames ? "no frame was finished, nothing is kept" : "nothing is kept";
  } else {
    text += "kept " + kept.front();
    if (kept.size() > 1) text += " and " + kept.back();
    // A project was kept but no frame was finished.
    if (run.write_frames && run.kept.empty()) text += "; no frame was finished";
  }
  if (run.video) text += "; the unfinished video is removed";
  return text;
}

} // namespace ravelline_render
