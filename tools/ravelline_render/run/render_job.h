// One run of the renderer: a scene (a file or the built-in demo) with the
// command line's overrides, rendered through the module frame by frame into
// PNG files and, with ffmpeg, a video, in one process or split over several
// (render_workers.h).
//
// The host works as it does with a saved project: global set-up, parameter
// set-up, the scene's values, then one parameter UI update (where a new
// effect instance detects its fill colour and latches IS_INIT), an optional
// button press, and the render commands. Every frame is rendered on its own
// from the project, so any sub-range of frames gives the same files as the
// full render.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "tools/ravelline_render/output/progress.h"
#include "tools/ravelline_render/output/video_feed.h"
#include "tools/ravelline_render/output/video_output.h"
#include "tools/ravelline_render/run/frame_range.h"
#include "tools/ravelline_render/run/kept_frames.h"
#include "tools/ravelline_render/run/render_workers.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {

enum class FrameOutput { kComp, kLayer };

constexpr int kMaxDownsample = 64;
constexpr int kMaxJobs = 64;
constexpr int kMaxRenderThreads = 64;

struct RenderRequest {
  std::optional<std::filesystem::path> scene; // none: the built-in demo
  std::filesystem::path output_dir;           // empty: out/<scene name>
  std::optional<std::string> frames;          // "N" or "A-B"; none: every frame
  int downsample = 1;                         // 1 full size, 2 half, ...
  std::vector<std::string> sets;              // "ID=VALUE" or "a.b=VALUE"
  FrameOutput output = FrameOutput::kComp;
  std::string output_layer; // with kLayer: the main composition's layer whose effect output is written; "": the first
  std::optional<VideoFormat> video; // none: mp4 when ffmpeg is on PATH (or the format video_file's extension names)
  std::optional<std::filesystem::path> video_file; // none: DIR/<scene name>.<format>
  std::optional<std::string> video_preset;         // x264's preset for an mp4; none: kDefaultX264Preset
  bool write_frames = true;                        // PNG files; false: the video alone, frames piped straight to ffmpeg
  int jobs = 1;                                    // render processes (1 to kMaxJobs); never more than frames
  // Frames each process renders at once (1 to kMaxRenderThreads); none: the
  // cores left to each process (RenderThreadsFor).
  std::optional<int> render_threads;
  std::optional<std::filesystem::path> save_project;
  // Removes the frame files of an earlier render numbered past the scene's
  // last frame from the output directory (output_files.h) before rendering.
  bool clean = false;
  std::string module_path;
  std::optional<std::string> press_button; // a button's identifier, or LAYER.ID for a layer's first instance
  std::string search_path;                 // where to look for ffmpeg (a PATH value)
  ProgressStyle progress = ProgressStyle::kQuiet;
  std::ostream* progress_out = nullptr; // where the progress goes; null: standard error
};

struct RenderReport {
  std::string scene_name;
  std::vector<std::filesystem::path> frames;
  std::optional<std::filesystem::path> video;
  std::optional<std::filesystem::path> project;
};

// The render threads of each of `jobs` processes on `cores` cores: as asked,
// or by default the cores each process has, so that a plain run keeps every
// core busy once.
int RenderThreadsFor(const RenderRequest& request, int cores);

// Sets `host` up for the request's scene as a render does (the module
// loaded, the scene placed, every instance declared and updated), without
// rendering a frame: for measurements of the render alone. Throws as
// RunRenderJob does.
void PrepareSceneHost(minihost::Host& host, const RenderRequest& request, std::ostream& notes);

// Runs the render. `notes` receives remarks and warnings for the user (no
// ffmpeg, an encoder ffmpeg lacks, a fill colour that will not show:
// fill_color_notes.h). Throws InputError, ModuleCommandError, RenderError or
// ReportedFailure.
RenderReport RunRenderJob(const RenderRequest& request, std::ostream& notes);

// ---- The parts of a render that a batch's rows share (batch_job.h).

// Checks the request's options before any scene is read; returns the video
// format asked for (RequestedVideo). Throws InputError.
std::optional<VideoFormat> CheckRenderOptions(const RenderRequest& request);
// The video format asked for: --video's, or the one --video-file's extension
// names. Throws InputError.
std::optional<VideoFormat> RequestedVideo(const RenderRequest& request);
// The video format to write: the one asked for, or mp4 by default; none
// when ffmpeg or the encoder the format needs is missing (said in one line in
// `notes`). Without PNG frames there is nothing else to write, so a missing
// one is a RenderError then. Sets `ffmpeg` to the program found.
VideoFormat ChooseVideo(const RenderRequest& request, std::optional<VideoFormat> requested, std::string* ffmpeg,
                        std::ostream& notes);
// The frames the request renders of the scene. Throws InputError.
FrameRange JobFrames(const RenderRequest& request, const SceneSetup& setup);
// Where the frames go: -o's directory, or out/<scene name>.
std::filesystem::path OutputDir(const RenderRequest& request, const SceneDocument& document);
// The video's file: --video-file, or DIR/<scene name>.<format>.
std::filesystem::path VideoFile(const RenderRequest& request, const SceneDocument& document, VideoFormat format);

// The size of the composition's frames at `downsample`.
VideoSize CompFrameSize(const minihost::Composition& comp, int downsample);

// Throws InputError when the encoder of `format` refuses frames of the size
// `frame_size` gives at the request's downsample (encoder_limits.h), before
// anything renders, naming the downsample that fits when one does.
void CheckVideoFrameSize(VideoFormat format, const RenderRequest& request,
                         const std::function<VideoSize(int downsample)>& frame_size);

// Whether the frames carry alpha: a transparent composition's, or the
// effect's own output (--output layer).
bool FramesHaveAlpha(const RenderRequest& request, const SceneSetup& setup);

// What a run renders and where it goes, as read and checked once.
struct Job {
  const RenderRequest& request;
  const SceneDocument& document;
  const SceneSetup& setup;
  FrameRange frames;
  std::filesystem::path dir;
  int render_threads = 1;     // in each process
  int pixel_threads = 1;      // of each process's host, shared by its render threads
  KeptFrames* kept = nullptr; // counts the frame files written whole, when given
};

// Frames in order into the video (none: null) and counted by the progress;
// each converted for the video on the thread that rendered it.
class FeedAndCount : public FrameSink {
 public:
  FeedAndCount(VideoFeed* video, Progress& progress) : video_(video), progress_(progress) {}
  void FrameFinished(int frame, const PF_EffectWorld& world) override;
  void FrameRendered(int frame, const PF_EffectWorld& world) override;

 private:
  VideoFeed* video_;
  Progress& progress_;
  std::mutex converted_mutex_;
  std::map<int, PipedFrame> converted_; // by frame, until it is fed
};

// Renders frame `frame` (from 1) of the scene placed in `host` at
// `downsample`, keeping the effect output of `kept` (null: the host's
// default layer). A font, a world or a hang the host reports becomes an
// InputError or a RenderError naming the frame; a module's failure is in the
// result.
minihost::FrameResult RenderSceneFrame(minihost::Host& host, const SceneDocument& document, int frame, int downsample,
                                       const minihost::Layer* kept);

// Renders the frames of `share` on the job's render threads of `host` (set
// up for the job's scene), writes their PNG files when asked as each is done,
// and hands them to `sink` in the share's order. Throws as RunRenderJob does.
void RenderShare(minihost::Host& host, const Job& job, const FrameShare& share, FrameSink& sink);

// Runs the render and turns every failure into one line on `err` and the
// exit code (kExitBadInput, kExitFailed). Prints what it wrote on `out`
// unless `quiet`; the progress goes to `err` unless the request names
// another stream.
int RenderCommand(const RenderRequest& request, bool quiet, std::ostream& out, std::ostream& err);

} // namespace ravelline_render
