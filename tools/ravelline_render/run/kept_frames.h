// What a stopped run leaves behind, for the one line it ends with: the frames
// whose files it finished (written whole, under their own names), counted as
// they are done on any render thread or reported by any worker.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ravelline_render {

class KeptFrames {
 public:
  // Frame `frame`'s file is whole.
  void Add(int frame);
  // The frames added so far, in order.
  std::vector<int> Sorted() const;

 private:
  mutable std::mutex mutex_;
  std::vector<int> frames_;
};

// What the run had made when `signal` stopped it.
struct StoppedRun {
  int signal = 0;
  std::filesystem::path dir; // where the frames go
  bool write_frames = true;
  int total_frames = 0; // of the run
  std::vector<int> kept;
  bool video = false;                           // a video was being written, and is not kept
  std::optional<std::filesystem::path> project; // written before the render
};

// "stopped by SIGTERM: kept 12 of 50 frames (DIR/frame_00001.png ...
// DIR/frame_00012.png); the unfinished video is removed".
std::string StoppedRunText(const StoppedRun& run);

} // namespace ravelline_render
