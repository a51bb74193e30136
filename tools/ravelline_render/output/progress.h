// Progress of a render: a bar redrawn in place on a terminal, one plain line
// per frame otherwise, nothing when quiet.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

namespace ravelline_render {

enum class ProgressStyle { kQuiet, kLines, kBar };

// "frame 12 of 90, 8.4 frames/s, 0:09 left" for `done` frames of `total`
// after `elapsed_seconds`. Rate and time left are shown once a frame is done.
std::string ProgressText(int done, int total, double elapsed_seconds);
// "row 3 of 24, 45.1 frames/s, 1:05 left" for a batch: `rows_done` of
// `rows` rows, the rate and the time left over its frames.
std::string BatchProgressText(int rows_done, int rows, int done, int total, double elapsed_seconds);
// The bar and the text, `width` cells wide: "[#####-----] frame 12 of 90, ...".
std::string ProgressBar(int done, int total, double elapsed_seconds, int width);
// "1:05", "0:09", "1:02:03"; whole seconds, rounded up.
std::string DurationText(double seconds);

class Progress {
 public:
  // `total` frames; a batch also counts its `rows`.
  Progress(std::ostream& out, ProgressStyle style, int total, int rows = 0);
  ~Progress(); // ends the bar's line, also when the render stops early
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Reports that one more frame is done.
  void FrameDone();
  // Reports that one more row of a batch is done.
  void RowDone();
  // Ends the bar's line.
  void Finish();

 private:
  std::ostream& out_;
  ProgressStyle style_;
  int total_;
  int done_ = 0;
  int rows_ = 0;
  int rows_done_ = 0;
  bool bar_drawn_ = false;
  void Show();
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace ravelline_render
