#include "tools/ravelline_render/output/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace ravelline_render {
namespace {

constexpr int kBarCells = 30;

} // namespace

std::string DurationText(double seconds) {
  const long total = std::max(0L, long(std::ceil(seconds - 1e-9)));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

std::string ProgressText(int done, int total, double elapsed_seconds) {
  std::string text = "frame " + std::to_string(done) + " of " + std::to_string(total);
  if (done <= 0 || elapsed_seconds <= 0.0) return text;
  const double rate = done / elapsed_seconds;
  char rate_text[32];
  std::snprintf(rate_text, sizeof(rate_text), "%.1f", rate);
  text += std::string(", ") + rate_text + " frames/s, " + DurationText((total - done) / rate) + " left";
  return text;
}

std::string ProgressBar(int done, int total, double elapsed_seconds, int width) {
  const int filled = total > 0 ? int(std::lround(double(width) * std::clamp(done, 0, total) / total)) : width;
  std::string bar;
  bar.reserve(size_t(width) + 64);
  bar.push_back('[');
  bar.append(size_t(filled), '#').append(size_t(width - filled), '-').append("] ");
  bar.append(ProgressText(done, total, elapsed_seconds));
  return bar;
}

Progress::Progress(std::ostream& out, ProgressStyle style, int total) : out_(out), style_(style), total_(total) {
  if (style_ != ProgressStyle::kBar) return;
  out_ << "\r" << ProgressBar(0, total_, 0.0, kBarCells) << "\x1b[K" << std::flush;
  bar_drawn_ = true;
}

Progress::~Progress() { Finish(); }

void Progress::FrameDone() {
  ++done_;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  switch (style_) {
  case ProgressStyle::kQuiet:
    return;
  case ProgressStyle::kLines:
    out_ << ProgressText(done_, total_, elapsed) << "\n" << std::flush;
    return;
  case ProgressStyle::kBar:
    // \r back to the line's start; \x1b[K clears what a longer line left.
    out_ << "\r" << ProgressBar(done_, total_, elapsed, kBarCells) << "\x1b[K" << std::flush;
    bar_drawn_ = true;
    return;
  }
}

void Progress::Finish() {
  if (bar_drawn_) out_ << "\n" << std::flush;
  bar_drawn_ = false;
}

} // namespace ravelline_render
