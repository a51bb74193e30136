#include "tools/ravelline_render/footage/video_decoder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/base/unique_fd.h"
#include "tools/ravelline_render/footage/frame_index.h"

namespace ravelline_render {
namespace {

constexpr size_t kDecodedFramesKept = 4;
// A new ffmpeg seeks to this fraction of a frame before the frame's time: the
// frame's own time stamp, rounded in the file's time base, may lie a hair
// before its exact time, and a seek past it would drop the frame. (Half a
// frame would be safer still, but the constant-rate output would then repeat
// the first frame.)
constexpr double kSeekLead = 0.05;
// Frames read and dropped rather than seeking to a frame ahead: a seek decodes
// from the key frame before its time anyway, often a few seconds back.
constexpr double kReadAheadSeconds = 4.0;
constexpr long kMinReadAhead = 32;

std::string SecondsText(double seconds) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.6f", seconds);
  return text;
}

// Reads until `size` bytes or the end of the input; returns how many came.
// `error` is errno when a read failed, 0 otherwise.
size_t ReadUpTo(int fd, std::uint8_t* data, size_t size, int* error) {
  size_t got = 0;
  *error = 0;
  while (got < size) {
    const ssize_t n = read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) *error = errno;
    if (n <= 0) break;
    got += size_t(n);
  }
  return got;
}

// "[matroska,webm @ 0x55d0...] File ended prematurely" as "matroska,webm:
// File ended prematurely": the address of ffmpeg's context says nothing.
std::string WithoutContextAddress(const std::string& line) {
  const size_t at = line.find(" @ 0x");
  const size_t end = line.find("] ");
  if (line.empty() || line[0] != '[' || at == std::string::npos || end == std::string::npos || at > end) return line;
  return line.substr(1, at - 1) + ": " + line.substr(end + 2);
}

// ffmpeg's last words on its standard error: its last line that says
// something ("Last message repeated 1 times" does not), on one line.
std::string LastSaid(int fd) {
  if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) return {};
  std::string text = ReadToEnd(fd);
  while (!text.empty()) {
    const size_t start = text.find_last_of('\n', text.find_last_not_of(" \n"));
    const std::string line = LastLine(text.substr(start == std::string::npos ? 0 : start + 1));
    if (line.rfind("Last message repeated", 0) != 0) return WithoutContextAddress(line);
    text.resize(start == std::string::npos ? 0 : start);
  }
  return {};
}

class VideoSource : public minihost::FrameSource {
 public:
  VideoSource(const std::filesystem::path& path, const VideoProbe& probe, std::string ffmpeg)
      : path_(path),
        probe_(probe),
        ffmpeg_(std::move(ffmpeg)),
        frame_count_(probe.frame_count),
        read_ahead_(std::max(kMinReadAhead, long(probe.rate() * kReadAheadSeconds))) {}

  ~VideoSource() override {
    if (owner_ != getpid()) process_.Release(); // a forked copy: the ffmpeg is the parent's
  }

  A_long width() const override { return probe_.width; }
  A_long height() const override { return probe_.height; }

  std::shared_ptr<const minihost::WorldBuffer> FrameAt(double layer_seconds) override {
    std::lock_guard<std::mutex> lock(mutex_);
    LeaveInheritedDecoder();
    long index = FrameIndexAt(layer_seconds, probe_.rate(), frame_count_);
    long seek_back = 0; // grows when a new ffmpeg starts past the video's real end
    while (true) {
      if (auto kept = Kept(index)) return kept;
      if (!frames_ || index < next_ || index - next_ > read_ahead_) Start(std::max(0L, index - seek_back));
      while (next_ <= index && ReadFrame()) {
      }
      if (next_ > index) continue; // read: kept now
      // ffmpeg ended cleanly before the frame: the video has next_ frames.
      if (next_ == 0) throw minihost::FootageError("video " + OneLine(path_.string()) + ": ffmpeg found no frames");
      if (next_ == run_start_) seek_back = seek_back == 0 ? 1 : seek_back * 2;
      frame_count_ = next_;
      index = std::min(index, frame_count_ - 1);
    }
  }

 private:
  struct KeptFrame {
    long index;
    std::shared_ptr<minihost::WorldBuffer> frame;
  };

  std::shared_ptr<const minihost::WorldBuffer> Kept(long index) const {
    for (const KeptFrame& kept : kept_) {
      if (kept.index == index) return kept.frame;
    }
    return nullptr;
  }

  // A buffer for the next frame: the oldest kept one when nobody holds it
  // any more, a new one otherwise.
  std::shared_ptr<minihost::WorldBuffer> FreeBuffer() {
    if (kept_.size() >= kDecodedFramesKept && kept_.back().frame.use_count() == 1) {
      std::shared_ptr<minihost::WorldBuffer> buffer = std::move(kept_.back().frame);
      kept_.pop_back();
      return buffer;
    }
    return std::make_shared<minihost::WorldBuffer>(probe_.width, probe_.height, minihost::WorldFormat::kArgb8);
  }

  void Keep(long index, std::shared_ptr<minihost::WorldBuffer> frame) {
    kept_.push_front(KeptFrame{index, std::move(frame)});
    if (kept_.size() > kDecodedFramesKept) kept_.pop_back();
  }

  // A forked copy of this process holds its parent's ffmpeg and pipe: it
  // leaves them to the parent and starts its own.
  void LeaveInheritedDecoder() {
    if (!frames_ || owner_ == getpid()) return;
    process_.Release();
    frames_.Reset();
    messages_.Reset();
  }

  void Start(long first_frame) {
    Stop();
    messages_ = UniqueFd(memfd_create("ffmpeg-messages", MFD_CLOEXEC));
    if (!messages_) Throw(std::string("cannot keep ffmpeg's messages: ") + std::strerror(errno));
    Pipe pipe;
    try {
      pipe = MakePipe();
      fcntl(pipe.read.get(), F_SETPIPE_SZ, 1 << 20); // fewer wake-ups per frame; the default size does too
      const UniqueFd null(open("/dev/null", O_RDONLY | O_CLOEXEC));
      std::vector<std::string> args = DecodeArguments(path_, probe_, first_frame);
      args.insert(args.begin(), ffmpeg_);
      process_ = SpawnProgram(args, ChildStreams{null.get(), pipe.write.get(), messages_.get()});
    } catch (const RenderError& e) {
      Throw(e.what());
    }
    owner_ = getpid();
    frames_ = std::move(pipe.read);
    next_ = first_frame;
    run_start_ = first_frame;
  }

  void Stop() {
    frames_.Reset();
    process_.Kill();
    messages_.Reset();
  }

  // Reads frame next_ and keeps it. False when ffmpeg ended cleanly at a
  // frame's boundary; throws when it failed.
  bool ReadFrame() {
    std::shared_ptr<minihost::WorldBuffer> frame = FreeBuffer();
    const size_t row_bytes = size_t(probe_.width) * sizeof(PF_Pixel8);
    for (A_long y = 0; y < probe_.height; ++y) {
      int error = 0;
      const size_t got =
          ReadUpTo(frames_.get(), frame->data() + size_t(y) * size_t(frame->rowbytes()), row_bytes, &error);
      if (got == row_bytes) continue;
      if (error != 0) {
        const int status = process_.Kill();
        Fail("'s frames could not be read (" + std::string(std::strerror(error)) + ")", status);
      }
      frames_.Reset();
      const int status = process_.Wait();
      if (got != 0 || y != 0) Fail(" gave part of frame " + std::to_string(next_ + 1), status);
      return Ended(status);
    }
    Keep(next_++, std::move(frame));
    return true;
  }

  // ffmpeg's end after next_ frames: clean, or a failure when it exited with
  // an error or reported one before the probed end.
  bool Ended(int status) {
    const bool short_of_probe = next_ < probe_.frame_count;
    if (!ExitedWithZero(status) || (short_of_probe && !LastSaid(messages_.get()).empty()))
      Fail(" stopped at frame " + std::to_string(next_ + 1) + " of " + std::to_string(probe_.frame_count), status);
    messages_.Reset();
    return false;
  }

  [[noreturn]] void Fail(const std::string& what, int status) {
    std::string message = "ffmpeg" + what;
    if (!ExitedWithZero(status)) message += " (" + WaitStatusText(status) + ")";
    const std::string said = LastSaid(messages_.get());
    if (!said.empty()) message += ": " + said;
    Stop();
    Throw(message);
  }

  [[noreturn]] void Throw(const std::string& message) {
    throw minihost::FootageError("video " + OneLine(path_.string()) + ": " + message);
  }

  const std::filesystem::path path_;
  const VideoProbe probe_;
  const std::string ffmpeg_;
  std::mutex mutex_;
  long frame_count_;           // the probed count, lowered when the video ends sooner
  const long read_ahead_;      // frames read and dropped rather than seeking
  std::deque<KeptFrame> kept_; // the latest first

  ChildProcess process_;
  UniqueFd frames_;   // ffmpeg's standard output; closed when no ffmpeg decodes
  UniqueFd messages_; // ffmpeg's standard error
  pid_t owner_ = -1;  // the process that started ffmpeg
  long next_ = 0;     // the frame the pipe gives next
  long run_start_ = 0;
};

} // namespace

std::vector<std::string> DecodeArguments(const std::filesystem::path& path, const VideoProbe& probe, long first_frame) {
  std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-nostdin"};
  if (first_frame > 0) {
    args.push_back("-ss");
    args.push_back(SecondsText((double(first_frame) - kSeekLead) / probe.rate()));
  }
  const std::string rate = std::to_string(probe.rate_num) + "/" + std::to_string(probe.rate_den);
  const std::vector<std::string> rest{"-noautorotate",
                                      "-i",
                                      "file:" + std::filesystem::absolute(path).string(),
                                      "-map",
                                      "0:v:0",
                                      "-an",
                                      "-sn",
                                      "-dn",
                                      "-vf",
                                      "scale=" + std::to_string(probe.width) + ":" + std::to_string(probe.height),
                                      "-fps_mode",
                                      "cfr",
                                      "-r",
                                      rate,
                                      "-f",
                                      "rawvideo",
                                      "-pix_fmt",
                                      "argb",
                                      "-flush_packets",
                                      "1",
                                      "pipe:1"};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

std::shared_ptr<minihost::FrameSource> OpenVideo(const std::filesystem::path& path, const VideoProbe& probe,
                                                 const std::string& ffmpeg) {
  return std::make_shared<VideoSource>(path, probe, ffmpeg);
}

} // namespace ravelline_render
