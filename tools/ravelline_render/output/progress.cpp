/*
 * Formats render progress and draws it in one of three styles. Each FrameDone or RowDone bumps a
 * count and redraws with the time elapsed since construction. The bar style rewrites one line in
 * place and remembers it drew, so Finish, also run by the destructor, ends that line only once.
 */
#include "tools/ravelline_render/output/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace ravelline_render {
namespace {

constexpr int kBarCells = 30;

// "[#####-----] ": `done` of `total` in `width` cells.
std::string BarCells(int done, int total, int width) {
  // The filled cells are clamped and rounded: 12 of 90 in 30 cells gives lround(4.0) = 4; a zero
  // total draws a full bar.
  const int filled = total > 0 ? int(std::lround(double(width) * std::clamp(done, 0, total) / total)) : width;
  std::string bar;
  bar.reserve(size_t(width) + 3);
  bar.push_back('[');
  bar.append(size_t(filled), '#').append(size_t(width - filled), '-').append("] ");
  return bar;
}

} // namespace

std::string DurationText(double seconds) {
  // Whole seconds, rounded up: 8.2 gives 9; the small offset keeps 9.0000000001 at 9; negatives
  // become 0.
  const long total = std::max(0L, long(std::ceil(seconds - 1e-9)));
  char text[32];
  if (total >= 3600) {
    // 3723 seconds gives 1:02:03.
    std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

namespace {

// ", 8.4 frames/s, 0:09 left" once a frame is done; empty before.
std::string RateAndTimeLeft(int done, int total, double elapsed_seconds) {
  if (done <= 0 || elapsed_seconds <= 0.0) return {};
  const double rate = done / elapsed_seconds;
  char rate_text[32];
  std::snprintf(rate_text, sizeof(rate_text), "%.1f", rate);
  // Time left is the frames remaining at the mean rate so far: 12 done in 1.43 s is 8.4 frames/s,
  // and 78 left take 9.3 s, shown as 0:10.
  return std::string(", ") + rate_text + " frames/s, " + DurationText((total - done) / rate) + " left";
}

} // namespace

std::string ProgressText(int done, int total, double elapsed_seconds) {
  return "frame " + std::to_string(done) + " of " + std::to_string(total) +
         RateAndTimeLeft(done, total, elapsed_seconds);
}

std::string BatchProgressText(int rows_done, int rows, int done, int total, double elapsed_seconds) {
  return "row " + std::to_string(rows_done) + " of " + std::to_string(rows) + " done" +
         RateAndTimeLeft(done, total, elapsed_seconds);
}

std::string ProgressBar(int done, int total, double elapsed_seconds, int width) {
  return BarCells(done, total, width) + ProgressText(done, total, elapsed_seconds);
}

Progress::Progress(std::ostream& out, ProgressStyle style, int total, int rows)
    : out_(out), style_(style), total_(total), rows_(rows) {
  // The bar shows at once at 0 of total; the line style waits for the first frame.
  if (style_ == ProgressStyle::kBar) Show();
}

Progress::~Progress() { Finish(); }

void Progress::FrameDone() {
  ++done_;
  Show();
}

void Progress::RowDone() {
  ++rows_done_;
  // The line style prints per frame only, so a finished row adds no line.
  if (style_ == ProgressStyle::kBar) Show();
}

void Progress::Show() {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const std::string text =
      rows_ > 0 ? BatchProgressText(rows_done_, rows_, done_, total_, elapsed) : ProgressText(done_, total_, elapsed);
  switch (style_) {
  case ProgressStyle::kQuiet:
    return;
  case ProgressStyle::kLines:
    out_ << text << "\n" << std::flush;
    return;
  case ProgressStyle::kBar:
    // \r back to the line's start; \x1b[K clears what a longer line left.
    out_ << "\r" << BarCells(done_, total_, kBarCells) << text << "\x1b[K" << std::flush;
    bar_drawn_ = true;
    return;
  }
}

void Progress::Finish() {
  if (bar_drawn_) out_ << "\n" << std::flush;
  bar_drawn_ = false;
}

} // namespace ravelline_render
