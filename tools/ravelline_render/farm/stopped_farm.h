// What a farm stopped by a signal or a failure leaves, for the line it ends with. The
// tool cancels every job it submitted, waits until the scheduler shows them
// ended, removes the farm's folder and names what was finished: the rows whose
// outputs are whole (which a later run skips) and, of the rows not finished,
// the ranges whose frames stay as PNG files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ravelline_render {

struct StoppedFarm {
  int signal = 0;
  std::vector<std::string> jobs;          // the Slurm jobs cancelled
  std::vector<std::string> still_running; // jobs the scheduler still showed when the wait ended
  bool waited = true;                     // false: a second signal ended the wait
  std::string source;                     // the data file as messages name it; empty: one scene
  std::vector<size_t> finished_rows;      // ascending
  std::vector<std::string> kept_ranges;   // "row 3, frames 1-30", "frames 31-60"
};

// "stopped by SIGINT: cancelled the Slurm jobs 12,13; removed the farm's
// folder; finished rows 1-3, 5 of rows.csv; kept the PNG files of row 4,
// frames 1-30; the same command renders the rest".
std::string StoppedFarmText(const StoppedFarm& farm);

// The line after a farm's failure: "removed the farm's folder
// out/.ravelline-farm-x1y2z3; finished rows 1, 3 of rows.csv, not rows 2, 4;
// the same command renders the rest". `source` empty: one scene.
std::string FailedFarmText(const std::string& folder, const std::string& source, const std::vector<size_t>& finished,
                           const std::vector<size_t>& unfinished);

// "sbatch failed (exit code 1): sbatch: fatal: ...", with what to set when
// Slurm found no configuration: `SLURM_CONF` (unless it is set) and the
// guide.
std::string SbatchFailureText(const std::string& status, const std::string& errors, bool slurm_conf_set);

} // namespace ravelline_render
