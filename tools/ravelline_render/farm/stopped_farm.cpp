/*
 * Builds the one-line messages a farm ends with: after a stop signal, after a failure, and when
 * sbatch fails. StoppedFarmText and FailedFarmText both name the finished rows through
 * FinishedRowsText and both end with the hint that the same command renders the rest.
 * SbatchFailureText keeps only the last line of sbatch's errors and adds a SLURM_CONF hint when
 * those errors mention the configuration.
 */
#include "tools/ravelline_render/farm/stopped_farm.h"

#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/interrupt.h"
#include "tools/ravelline_render/base/shown_values.h"

namespace ravelline_render {
namespace {

std::string Joined(const std::vector<std::string>& words, const std::string& between) {
  std::string text;
  // The separator goes in front of every word but the first: {"12", "13"} with "," gives "12,13";
  // no words give an empty string.
  for (const std::string& word : words) text += (text.empty() ? "" : between) + word;
  return text;
}

// "finished rows 1-3 of rows.csv", "no row of rows.csv was finished", "the
// scene was finished" (no data file).
std::string FinishedRowsText(const std::string& source, const std::vector<size_t>& finished) {
  // An empty source means one scene rather than rows, so the text speaks of the scene and an empty
  // list means it was not finished.
  if (source.empty()) return finished.empty() ? "the scene was not finished" : "the scene was finished";
  if (finished.empty()) return "no row of " + source + " was finished";
  return (finished.size() == 1 ? "finished row " : "finished rows ") + NumberRanges(finished) + " of " + source;
}

} // namespace

std::string StoppedFarmText(const StoppedFarm& farm) {
  std::string text = "stopped by " + SignalName(farm.signal) + ": ";
  if (farm.jobs.empty()) {
    text += "nothing was submitted";
  } else {
    text += std::string(farm.jobs.size() == 1 ? "cancelled the Slurm job " : "cancelled the Slurm jobs ") +
            Joined(farm.jobs, ",");
    // The cut-short wait is checked first: when a second signal ended it, still_running is not
    // reported even if it holds jobs.
    if (!farm.waited) {
      text += " (a second signal ended the wait for their end)";
    } else if (!farm.still_running.empty()) {
      text += " (the scheduler still shows " + Joined(farm.still_running, ",") + " ending)";
    }
  }
  text += "; removed the farm's folder; " + FinishedRowsText(farm.source, farm.finished_rows);
  if (!farm.kept_ranges.empty()) text += "; kept the PNG files of " + Joined(farm.kept_ranges, " and ");
  return text + "; the same command renders the rest";
}

std::string FailedFarmText(const std::string& folder, const std::string& source, const std::vector<size_t>& finished,
                           const std::vector<size_t>& unfinished) {
  std::string text = "removed the farm's folder " + folder + "; " + FinishedRowsText(source, finished);
  // The unfinished rows are named only for a data file with some rows finished; with none
  // finished, "no row of ... was finished" already says it all.
  if (!source.empty() && !finished.empty() && !unfinished.empty())
    text += (unfinished.size() == 1 ? ", not row " : ", not rows ") + NumberRanges(unfinished);
  return text + "; the same command renders the rest";
}

std::string SbatchFailureText(const std::string& status, const std::string& errors, bool slurm_conf_set) {
  const std::string last = LastLine(errors);
  std::string text = "sbatch failed (" + status + ")" + (last.empty() ? std::string() : ": " + last);
  // Both words are searched in all of sbatch's errors, not only in the last line that is shown.
  if (errors.find("configuration") != std::string::npos || errors.find("slurm.conf") != std::string::npos) {
    text += slurm_conf_set ? "; is SLURM_CONF the cluster's slurm.conf? See docs/slurm.md"
                           : "; set SLURM_CONF to the cluster's slurm.conf (see docs/slurm.md)";
  }
  return text;
}

} // namespace ravelline_render
