#include "tools/ravelline_render/run/render_job.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "minihost/render/frame_pipeline.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/layer_frame.h"
#include "minihost/render/layer_render.h"
#include "minihost/render/render_queue.h"
#include "minihost/render/shared_renders.h"
#include "minihost/render/ui_commands.h"
#include "minihost/shown_text.h"
#include "minihost/text/font.h"
#include "minihost/text/text_cache.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/base/interrupt.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/encoder_limits.h"
#include "tools/ravelline_render/output/ffmpeg_encoders.h"
#include "tools/ravelline_render/output/output_files.h"
#include "tools/ravelline_render/output/png_output.h"
#include "tools/ravelline_render/output/video_feed.h"
#include "tools/ravelline_render/run/batch_job.h"
#include "tools/ravelline_render/run/cores.h"
#include "tools/ravelline_render/run/fill_color_notes.h"
#include "tools/ravelline_render/run/frame_range.h"
#include "tools/ravelline_render/run/host_setup.h"
#include "tools/ravelline_render/run/kept_frames.h"
#include "tools/ravelline_render/run/layer_frame_limit.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/run/output_record.h"
#include "tools/ravelline_render/run/render_workers.h"
#include "tools/ravelline_render/run/stacked_instances.h"
#include "tools/ravelline_render/run/text_coverage.h"
#include "tools/ravelline_render/scene/demo_scene.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/frame_margin_note.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"
#include "tools/ravelline_render/scene/scene_save.h"

namespace ravelline_render {
namespace {

SceneDocument LoadDocument(const RenderRequest& request) {
  SceneDocument document =
      request.scene ? LoadSceneFile(*request.scene) : ParseSceneText(DemoSceneJson(), "built-in demo scene", "demo");
  for (const std::string& assignment : request.sets) ApplyOverride(document, assignment);
  return document;
}

} // namespace

// The video format asked for: --video's, or the one --video-file's extension
// names (".mp4", ".gif", ".mov", ".webm", in any case). Throws InputError for
// an extension that names none without --video, or another one than --video.
std::optional<VideoFormat> RequestedVideo(const RenderRequest& request) {
  if (!request.video_file) return request.video;
  const std::string option = "--video-file " + minihost::ShownName(request.video_file->string());
  if (request.video == VideoFormat::kNone) throw InputError(option + " with --video none: leave one of them out");
  std::error_code ec;
  if (std::filesystem::is_directory(*request.video_file, ec))
    throw InputError(option + ": is a directory; name the video file itself");
  std::string extension = request.video_file->extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::optional<VideoFormat> named;
  if (extension.size() > 1 && extension != ".none") named = VideoFormatNamed(extension.substr(1));
  if (request.video) {
    if (named && *named != *request.video)
      throw InputError(option + ": the extension says " + std::string(VideoExtension(*named)) + " but --video says " +
                       std::string(VideoExtension(*request.video)) + "; make them agree or leave --video out");
    return request.video;
  }
  if (!named)
    throw InputError(option +
                     ": the extension names no video format; end the name in .mp4, .gif, .mov or .webm, "
                     "or give the format with --video");
  return named;
}

// The video format to write: the one asked for, or mp4 by default; none
// when ffmpeg or the encoder the format needs is missing (said in one line in
// `notes`, before anything renders). Without PNG frames there is nothing else
// to write, so a missing one is an error then.
VideoFormat ChooseVideo(const RenderRequest& request, std::optional<VideoFormat> requested, std::string* ffmpeg,
                        std::ostream& notes) {
  const VideoFormat wanted = requested.value_or(VideoFormat::kMp4);
  if (wanted == VideoFormat::kNone) return VideoFormat::kNone;
  *ffmpeg = FindProgram("ffmpeg", request.search_path);
  std::string missing;
  if (ffmpeg->empty()) {
    missing = "ffmpeg is not on PATH";
  } else if (!FfmpegHasEncoder(*ffmpeg, VideoEncoder(wanted))) {
    missing = minihost::ShownName(*ffmpeg) + " has no " + std::string(VideoEncoder(wanted)) + " encoder";
  } else {
    return wanted;
  }
  const std::string video = std::string(VideoExtension(wanted)) + " video";
  if (!request.write_frames) throw RenderError(missing + ": cannot write the " + video + " (and --frames-out none)");
  notes << "ravelline-render: " << missing << ": writing PNG frames only, no " << video << "\n";
  return VideoFormat::kNone;
}

namespace {

void SaveProject(const minihost::Project& project, const std::filesystem::path& path) {
  try {
    WriteSceneFile(ProjectSceneJson(project), path);
  } catch (const RenderError& e) {
    throw InputError(std::string("--save-project ") + e.what());
  }
}

} // namespace

minihost::FrameResult RenderSceneFrame(minihost::Host& host, const SceneDocument& document, int frame, int downsample,
                                       const minihost::Layer* kept) {
  minihost::FrameOptions options;
  options.downsample_x = options.downsample_y = PF_RationalScale{1, A_u_long(downsample)};
  try {
    return minihost::RenderQueuedFrame(host, frame - 1, options, kept);
  } catch (const minihost::FontError& e) {
    throw InputError(document.source + ": frame " + std::to_string(frame) + ": " + e.what());
  } catch (const minihost::RenderHangError& e) {
    throw RenderError("frame " + std::to_string(frame) + ": " + e.what());
  } catch (const minihost::FrameError& e) {
    if (auto limit = LayerFrameLimitText(document, host, frame, downsample)) throw InputError(*limit);
    throw InputError(document.source + ": frame " + std::to_string(frame) + ": " + e.what());
  }
}

// Renders the frames of `share` on the job's render threads of `host`
// (minihost/render/render_queue.h), writes their PNG files when asked as
// each is done, and hands them to `sink` in the share's order. With one
// thread, the host is checked for what a frame left behind after each frame;
// with more, after the last, since frames overlap. No frame starts once the
// tool is interrupted; the frames under way are finished and written.
void RenderShare(minihost::Host& host, const Job& job, const FrameShare& share, FrameSink& sink) {
  const minihost::Layer* kept =
      job.request.output_layer.empty()
          ? nullptr
          : &NamedLayer(host, job.request.output_layer, "--output layer:" + ShownText(job.request.output_layer));
  std::vector<int> frames;
  for (int frame = share.first; frame <= share.last; frame += share.step) frames.push_back(frame - 1);
  minihost::QueueOptions options;
  options.render_threads = std::min(job.render_threads, int(frames.size()));
  options.render = [&](int frame) {
    ThrowIfInterrupted();
    return RenderSceneFrame(host, job.document, frame + 1, job.request.downsample, kept);
  };
  const auto output_of = [&](minihost::FrameResult& result) {
    return (job.request.output == FrameOutput::kLayer ? *result.layer_output : *result.comp_frame).View();
  };
  minihost::RenderQueue(
      host, frames, options,
      [&](int frame, minihost::FrameResult& result) {
        // Only the written world is kept while the frame waits for its turn.
        (job.request.output == FrameOutput::kLayer ? result.comp_frame : result.layer_output).reset();
        const std::string what = "the render of frame " + std::to_string(frame + 1);
        CheckCommand(what, result.err, result.return_msg);
        if (options.render_threads == 1) CheckHostBalanced(host, what);
        sink.FrameFinished(frame + 1, output_of(result));
        if (!job.request.write_frames) return;
        WritePng(output_of(result), FramePath(job.dir, frame + 1));
        if (job.kept != nullptr) job.kept->Add(frame + 1);
      },
      [&](int frame, minihost::FrameResult& result) { sink.FrameRendered(frame + 1, output_of(result)); });
  if (options.render_threads > 1) CheckHostBalanced(host, "the render");
}

namespace {

// Renders the job on `host`, set up already.
void RenderInThisProcess(minihost::Host& host, const Job& job, VideoFeed* video, Progress& progress) {
  FeedAndCount sink(video, progress);
  RenderShare(host, job, WholeRange(job.frames), sink);
}

// Each worker sets up its own host, as the parent's checks did, and keeps
// what the set-up notes to itself: the parent said it. The workers share the
// cores: each one's render threads and pixel services take its share of them,
// so that the processes do not crowd each other's threads.
void RenderInWorkers(const Job& job, int workers, VideoFeed* video, Progress& progress) {
  const WorkerBody body = [&](int /*worker*/, const FrameShare& share, FrameSink& sink) {
    std::ostringstream unsaid;
    minihost::Host host;
    host.pixel_threads = job.pixel_threads;
    PrepareHost(host, job.request.module_path, job.document, job.setup, job.request.press_button, unsaid);
    RenderShare(host, job, share, sink);
  };
  WorkerEvents events;
  events.rendered = [&](int frame) {
    progress.FrameDone();
    if (job.request.write_frames && job.kept != nullptr) job.kept->Add(frame);
  };
  if (video != nullptr) events.deliver = [video](int, const PF_EffectWorld& world) { video->Add(world); };
  if (job.request.write_frames) {
    events.abandoned = [&](int frame) {
      std::error_code ec;
      std::filesystem::remove(UnfinishedPngPath(FramePath(job.dir, frame)), ec);
    };
  }
  RunRenderWorkers(job.frames, workers, body, events);
}

// The size of the frames the run writes at `downsample`: the composition's,
// or, with --output layer, that of the kept layer's frame.
VideoSize WrittenFrameSize(minihost::Host& host, const Job& job, int downsample) {
  if (job.request.output == FrameOutput::kComp) return CompFrameSize(job.setup.comp, downsample);
  const double scale = 1.0 / downsample;
  const minihost::Layer& layer =
      job.request.output_layer.empty()
          ? *minihost::DefaultTarget(host).layer
          : NamedLayer(host, job.request.output_layer, "--output layer:" + ShownText(job.request.output_layer));
  const minihost::FrameGeometry geometry =
      minihost::LayerFrameAt(host.project(), host.project().comp, layer, scale, scale);
  return VideoSize{int(geometry.width), int(geometry.height)};
}

// Every text layer's frame within the host's limit at every frame of the job.
void CheckLayerFrames(minihost::Host& host, const Job& job) {
  try {
    if (auto limit =
            FirstLayerFrameLimitText(job.document, host, job.frames.first, job.frames.last, job.request.downsample))
      throw InputError(*limit);
  } catch (const minihost::FontError& e) {
    throw InputError(job.document.source + ": " + e.what());
  }
}

// The folders and files the run will write can be made, before any is.
void CheckOutputPlaces(const Job& job, VideoFormat video_format, const std::filesystem::path& video_file) {
  const RenderRequest& request = job.request;
  std::vector<std::filesystem::path> made;
  if (request.write_frames || !request.video_file) {
    CheckDirectoryCanBeMade(job.dir, "-o");
    made.push_back(job.dir);
  }
  if (video_format != VideoFormat::kNone && request.video_file) {
    if (video_file.has_parent_path()) {
      CheckDirectoryCanBeMade(video_file.parent_path(), "--video-file");
      made.push_back(video_file.parent_path());
    }
    CheckFileCanBeWritten(video_file, "--video-file", "the video", made);
  }
  if (request.save_project) CheckFileCanBeWritten(*request.save_project, "--save-project", "the project file", made);
}

// Frames of an earlier render that lie past the scene's last frame stay in
// the folder beside this render's: said in a warning, or removed with --clean.
void HandleEarlierFrames(const Job& job, std::ostream& notes) {
  const std::vector<int> earlier = FramesPast(job.dir, minihost::FrameCount(job.setup.comp));
  if (earlier.empty()) return;
  const std::string count = std::to_string(earlier.size()) +
                            (earlier.size() == 1 ? " frame of an earlier render" : " frames of an earlier render");
  std::string names = FramePath("", earlier.front()).string();
  if (earlier.size() > 1) names += " ... " + FramePath("", earlier.back()).string();
  const std::string dir = minihost::ShownName(job.dir.string());
  if (job.request.clean) {
    RemoveFrames(job.dir, earlier);
    notes << "ravelline-render: --clean: removed " << count << " from " << dir << " (" << names << ")\n";
    return;
  }
  notes << "ravelline-render: warning: " << dir << " holds " << count << " past this scene's last frame "
        << minihost::FrameCount(job.setup.comp) << " (" << names << "); --clean removes them\n";
}

} // namespace

void PrepareSceneHost(minihost::Host& host, const RenderRequest& request, std::ostream& notes) {
  const SceneDocument document = LoadDocument(request);
  const SceneSetup setup = WithSceneSource(document, [&] { return ReadSceneSetup(document.json, document.dir); });
  PrepareHost(host, request.module_path, document, setup, request.press_button, notes);
}

int RenderThreadsFor(const RenderRequest& request, int cores) {
  if (request.render_threads) return *request.render_threads;
  return std::clamp(cores / std::max(request.jobs, 1), 1, kMaxRenderThreads);
}

std::optional<VideoFormat> CheckRenderOptions(const RenderRequest& request) {
  if (request.downsample < 1 || request.downsample > kMaxDownsample)
    throw InputError("--downsample " + std::to_string(request.downsample) + ": expected a whole number from 1 to " +
                     std::to_string(kMaxDownsample));
  if (request.jobs < 1 || request.jobs > kMaxJobs)
    throw InputError("--jobs " + std::to_string(request.jobs) + ": expected a whole number from 1 to " +
                     std::to_string(kMaxJobs));
  if (request.render_threads && (*request.render_threads < 1 || *request.render_threads > kMaxRenderThreads))
    throw InputError("--render-threads " + std::to_string(*request.render_threads) +
                     ": expected a whole number from 1 to " + std::to_string(kMaxRenderThreads));
  if (!request.write_frames && request.video == VideoFormat::kNone)
    throw InputError("--frames-out none with --video none: there is nothing to write");
  const std::optional<VideoFormat> requested_video = RequestedVideo(request);
  if (request.video_preset) {
    if (!IsX264Preset(*request.video_preset)) {
      std::string presets;
      for (const std::string_view preset : kX264Presets) presets += (presets.empty() ? "" : ", ") + std::string(preset);
      throw InputError("--video-preset " + ShownText(*request.video_preset) +
                       ": expected one of x264's presets: " + presets);
    }
    if (requested_video && *requested_video != VideoFormat::kMp4)
      throw InputError("--video-preset " + *request.video_preset + ": a preset is for an mp4 video, and --video is " +
                       (*requested_video == VideoFormat::kNone ? std::string("none")
                                                               : std::string(VideoExtension(*requested_video))));
  }
  return requested_video;
}

FrameRange JobFrames(const RenderRequest& request, const SceneSetup& setup) {
  std::optional<FrameRange> requested;
  if (request.frames) requested = ParseFrameRange(*request.frames);
  return FramesToRender(requested ? &*requested : nullptr, request.frames.value_or(""),
                        minihost::FrameCount(setup.comp), setup.comp.frame_rate);
}

std::filesystem::path OutputDir(const RenderRequest& request, const SceneDocument& document) {
  return request.output_dir.empty() ? std::filesystem::path("out") / document.name : request.output_dir;
}

std::filesystem::path VideoFile(const RenderRequest& request, const SceneDocument& document, VideoFormat format) {
  return request.video_file.value_or(OutputDir(request, document) /
                                     (document.name + "." + std::string(VideoExtension(format))));
}

void FeedAndCount::FrameFinished(int frame, const PF_EffectWorld& world) {
  if (video_ == nullptr) return;
  PipedFrame piped = video_->Convert(world);
  const std::lock_guard lock(converted_mutex_);
  converted_[frame] = std::move(piped);
}

void FeedAndCount::FrameRendered(int frame, const PF_EffectWorld& world) {
  if (video_ != nullptr) {
    std::optional<PipedFrame> piped;
    {
      const std::lock_guard lock(converted_mutex_);
      if (auto found = converted_.find(frame); found != converted_.end()) {
        piped = std::move(found->second);
        converted_.erase(found);
      }
    }
    video_->Add(world, piped ? &*piped : nullptr);
  }
  progress_.FrameDone();
}

bool FramesHaveAlpha(const RenderRequest& request, const SceneSetup& setup) {
  return setup.comp.transparent || request.output == FrameOutput::kLayer;
}

VideoSize CompFrameSize(const minihost::Composition& comp, int downsample) {
  const double scale = 1.0 / downsample;
  return VideoSize{int(minihost::ScaledSide(comp.width, scale)), int(minihost::ScaledSide(comp.height, scale))};
}

void CheckVideoFrameSize(VideoFormat format, const RenderRequest& request,
                         const std::function<VideoSize(int downsample)>& frame_size) {
  const VideoSize size = frame_size(request.downsample);
  const VideoSize piped = VideoFrameSize(format, size.width, size.height);
  const auto refusal = VideoFrameRefusal(format, piped);
  if (!refusal) return;
  std::string remedy;
  for (int downsample = request.downsample + 1; downsample <= kMaxDownsample && remedy.empty(); ++downsample) {
    const VideoSize smaller = frame_size(downsample);
    if (!VideoFrameRefusal(format, VideoFrameSize(format, smaller.width, smaller.height)))
      remedy = "--downsample " + std::to_string(downsample) + " makes them fit, or ";
  }
  throw InputError("cannot write the " + std::string(VideoExtension(format)) + " video: its frames would be " +
                   std::to_string(piped.width) + " x " + std::to_string(piped.height) + " pixels, and " + *refusal +
                   "; " + remedy + "--video none writes the PNG frames alone");
}

RenderReport RunRenderJob(const RenderRequest& request, std::ostream& notes) {
  // Everything is checked before a folder or a file is made: the options, the
  // scene, the host set up as the render's (every value, popup, button and UI
  // update), the frames, the video and the places the files go.
  const std::optional<VideoFormat> requested_video = CheckRenderOptions(request);
  const SceneDocument document = LoadDocument(request);
  const SceneSetup setup = WithSceneSource(document, [&] { return ReadSceneSetup(document.json, document.dir); });
  NoteTextShortfalls(document, setup, notes);
  NoteFrameMargins(document, notes);
  NoteReplacedInstances(document, setup, notes);
  KeptFrames kept;
  Job job{request, document, setup, JobFrames(request, setup), OutputDir(request, document), 1, 1, &kept};
  std::string ffmpeg;
  const VideoFormat video_format = ChooseVideo(request, requested_video, &ffmpeg, notes);
  const std::filesystem::path video_file = VideoFile(request, document, video_format);
  // A fault plan counts the uses of a call in one host: it runs in one
  // process, on one render thread. The cores left over by the processes'
  // render threads go to their pixel services.
  const bool has_faults = !setup.faults.missing_suites.empty() || !setup.faults.failing_calls.empty();
  const int workers = has_faults ? 1 : std::min(request.jobs, job.frames.count());
  const int cores = UsableCores();
  job.render_threads = has_faults ? 1 : RenderThreadsFor(request, cores);
  job.pixel_threads = std::max(1, cores / (workers * job.render_threads));

  auto host = std::make_unique<minihost::Host>();
  host->pixel_threads = job.pixel_threads;
  // A composition frame too large for the encoder is refused before the
  // set-up renders anything at that size.
  if (video_format != VideoFormat::kNone && request.output == FrameOutput::kComp)
    CheckVideoFrameSize(video_format, request,
                        [&](int downsample) { return WrittenFrameSize(*host, job, downsample); });
  PrepareHost(*host, request.module_path, document, setup, request.press_button, notes);
  if (!request.output_layer.empty())
    NamedLayer(*host, request.output_layer, "--output layer:" + ShownText(request.output_layer));
  CheckLayerFrames(*host, job);
  if (video_format != VideoFormat::kNone && request.output == FrameOutput::kLayer)
    CheckVideoFrameSize(video_format, request,
                        [&](int downsample) { return WrittenFrameSize(*host, job, downsample); });
  CheckOutputPlaces(job, video_format, video_file);
  if (const int signal = InterruptSignal(); signal != 0)
    throw Interrupted(signal, "stopped by " + SignalName(signal) + " before anything was written");

  std::optional<VideoFeed> video;
  try {
    // The directory holds the frames, and the video unless it is named.
    if (request.write_frames || !request.video_file) MakeDirectory(job.dir, "-o");
    if (video_format != VideoFormat::kNone && request.video_file && video_file.has_parent_path())
      MakeDirectory(video_file.parent_path(), "--video-file");
    if (request.write_frames) HandleEarlierFrames(job, notes);
    // A batch's record beside these outputs told what made them; this render
    // replaces them, so a rerun of the batch renders that row again.
    RemoveRecord(OutputsOf(request, document, video_format));
    if (request.save_project) SaveProject(host->project(), *request.save_project);

    if (video_format != VideoFormat::kNone) {
      video.emplace(ffmpeg, video_format, FramesHaveAlpha(request, setup), video_file, setup.comp.frame_rate,
                    request.video_preset.value_or(std::string(kDefaultX264Preset)));
    }
    Progress progress(request.progress_out != nullptr ? *request.progress_out : std::cerr, request.progress,
                      job.frames.count());
    if (workers > 1) {
      host.reset(); // the workers are forked from a process of one thread
      RenderInWorkers(job, workers, video ? &*video : nullptr, progress);
    } else {
      RenderInThisProcess(*host, job, video ? &*video : nullptr, progress);
    }
    progress.Finish();

    RenderReport report;
    report.scene_name = document.name;
    if (request.save_project) report.project = *request.save_project;
    if (request.write_frames) {
      for (int frame = job.frames.first; frame <= job.frames.last; ++frame)
        report.frames.push_back(FramePath(job.dir, frame));
    }
    if (video) report.video = video->Finish();
    return report;
  } catch (...) {
    // Whatever failed on the way, a stop signal is what ended the run; the
    // unwinding removes the unfinished files.
    const int signal = InterruptSignal();
    if (signal == 0) throw;
    StoppedRun stopped{signal,        job.dir,           request.write_frames, job.frames.count(),
                       kept.Sorted(), video.has_value(), request.save_project};
    throw Interrupted(signal, StoppedRunText(stopped));
  }
}

int RenderCommand(const RenderRequest& request, bool quiet, std::ostream& out, std::ostream& err) {
  std::ostringstream discarded;
  std::ostream& notes = quiet ? static_cast<std::ostream&>(discarded) : err;
  const InterruptHandlers handlers;
  try {
    RenderRequest job = request;
    if (job.progress_out == nullptr) job.progress_out = &err;
    const RenderReport report = RunRenderJob(job, notes);
    if (quiet) return kExitOk;
    if (report.project) out << "wrote " << report.project->string() << "\n";
    if (!report.frames.empty()) {
      out << "wrote " << report.frames.size() << (report.frames.size() == 1 ? " frame: " : " frames: ")
          << report.frames.front().string();
      if (report.frames.size() > 1) out << " ... " << report.frames.back().string();
      out << "\n";
    }
    if (report.video) out << "wrote " << report.video->string() << "\n";
    return kExitOk;
  } catch (...) {
    return ReportFailure(err);
  }
}

} // namespace ravelline_render
