#include "tools/ravelline_render/farm/stopped_farm.h"

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/interrupt.h"

namespace ravelline_render {
namespace {

std::string Joined(const std::vector<std::string>& words, const std::string& between) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : between) + word;
  return text;
}

} // namespace

std::string NumberRanges(const std::vector<size_t>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
    if (j > i) text += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return text;
}

std::string StoppedFarmText(const StoppedFarm& farm) {
  std::string text = "stopped by " + SignalName(farm.signal) + ": ";
  if (farm.jobs.empty()) {
    text += "nothing was submitted";
  } else {
    text += std::string(farm.jobs.size() == 1 ? "cancelled the Slurm job " : "cancelled the Slurm jobs ") +
            Joined(farm.jobs, ",");
    if (!farm.waited) {
      text += " (a second signal ended the wait for their end)";
    } else if (!farm.still_running.empty()) {
      text += " (the scheduler still shows " + Joined(farm.still_running, ",") + " ending)";
    }
  }
  text += "; removed the farm's folder; ";
  if (farm.source.empty()) {
    text += farm.finished_rows.empty() ? "the scene was not finished" : "the scene was finished";
  } else if (farm.finished_rows.empty()) {
    text += "no row of " + minihost::ShownName(farm.source) + " was finished";
  } else {
    text += (farm.finished_rows.size() == 1 ? "finished row " : "finished rows ") + NumberRanges(farm.finished_rows) +
            " of " + minihost::ShownName(farm.source);
  }
  if (!farm.kept_ranges.empty()) text += "; kept the PNG files of " + Joined(farm.kept_ranges, " and ");
  return text + "; the same command renders the rest";
}

} // namespace ravelline_render
