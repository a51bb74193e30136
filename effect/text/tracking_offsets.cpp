#include "text/tracking_offsets.h"

namespace ravelline {
namespace {

void SetLeftOffsets(std::vector<TextUnit>& units, double t) {
  int32_t line = 0;
  double offset = 0;
  for (size_t k = 1; k < units.size(); ++k) {
    if (units.at(k).line == line) {
      offset += t;
    } else {
      offset = 0;
      ++line;
    }
    units.at(k).state.tracking_offset = offset;
  }
}

void SetRightOffsets(std::vector<TextUnit>& units, double t) {
  int32_t line = units.back().line;
  double offset = 0;
  for (size_t k = units.size() - 1; k-- > 0;) {
    if (units.at(k).line == line) {
      offset -= t;
    } else {
      offset = 0;
      --line;
    }
    units.at(k).state.tracking_offset = offset;
  }
}

// Centres the run of `n` units from `s`: an odd run keeps its middle unit at 0
// and steps by t outward; an even run starts at -t/2 and t/2 either side of
// its middle and steps by t outward.
void CentreRun(std::vector<TextUnit>& units, size_t s, size_t n, double t) {
  if (n == 0) return;
  if (n % 2 == 1) {
    const size_t m = s + n / 2;
    for (size_t d = 1; d <= n / 2; ++d) {
      units.at(m + d).state.tracking_offset = static_cast<double>(d) * t;
      units.at(m - d).state.tracking_offset = -static_cast<double>(d) * t;
    }
    return;
  }
  const size_t left = s + n / 2 - 1;
  const size_t right = s + n / 2;
  double left_offset = -0.5 * t;
  double right_offset = 0.5 * t;
  units.at(left).state.tracking_offset = left_offset;
  units.at(right).state.tracking_offset = right_offset;
  for (size_t d = 1; d < n / 2; ++d) {
    left_offset -= t;
    right_offset += t;
    units.at(left - d).state.tracking_offset = left_offset;
    units.at(right + d).state.tracking_offset = right_offset;
  }
}

void SetCentreOffsets(std::vector<TextUnit>& units, double t) {
  if (units.size() == 2) {
    units.at(0).state.tracking_offset = -0.5 * t;
    units.at(1).state.tracking_offset = 0.5 * t;
    return;
  }
  // Runs: a unit whose line is not the running count starts the next run.
  int32_t run = 0;
  size_t start = 0;
  for (size_t k = 0; k < units.size(); ++k) {
    if (units.at(k).line == run) continue;
    CentreRun(units, start, k - start, t);
    start = k;
    ++run;
  }
  CentreRun(units, start, units.size() - start, t);
}

} // namespace

void SetTrackingOffsets(std::vector<TextUnit>& units, double tracking, int32_t tracking_align) {
  if (units.size() < 2) return;
  switch (tracking_align) {
  case TRACKING_ALIGN_LEFT:
    SetLeftOffsets(units, tracking);
    break;
  case TRACKING_ALIGN_CENTER:
    SetCentreOffsets(units, tracking);
    break;
  case TRACKING_ALIGN_RIGHT:
    SetRightOffsets(units, tracking);
    break;
  default:
    break;
  }
}

} // namespace ravelline
