/*
 * Runs one render from the command line. The scene (a file or the built-in demo, with each --set
 * applied) is read, the frame range and output folder are settled, and a host is prepared as a
 * saved project would leave it. Each frame is then rendered to a PNG and, when ffmpeg is found,
 * piped to a video. RunRenderJob checks the options that need no scene first and makes the output
 * folder before the module is loaded; the optional project save happens before any frame is
 * rendered. RenderCommand turns the report into a summary and each failure into a message and an
 * exit code.
 */
#include "tools/ravelline_render/render_job.h"

#include <cstdio>
#include <iostream>
#include <ostream>
#include <sstream>

#include "minihost/render/frame_pipeline.h"
#include "minihost/render/layer_frame.h"
#include "minihost/render/layer_render.h"
#include "minihost/render/ui_commands.h"
#include "minihost/text/font.h"
#include "minihost/text/text_cache.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/demo_scene.h"
#include "tools/ravelline_render/effect_values.h"
#include "tools/ravelline_render/frame_range.h"
#include "tools/ravelline_render/module_session.h"
#include "tools/ravelline_render/png_output.h"
#include "tools/ravelline_render/scene_document.h"
#include "tools/ravelline_render/scene_project.h"
#include "tools/ravelline_render/scene_save.h"
#include "tools/ravelline_render/tool_errors.h"

namespace ravelline_render {
namespace {

// Without a scene file, the built-in demo is parsed under the name demo; the --set assignments are
// applied in the order given either way.
SceneDocument LoadDocument(const RenderRequest& request) {
  SceneDocument document =
      request.scene ? LoadSceneFile(*request.scene) : ParseSceneText(DemoSceneJson(), "built-in demo scene", "demo");
  for (const std::string& assignment : request.sets) ApplyOverride(document, assignment);
  return document;
}

// Runs `step`; a bad scene value becomes an InputError naming where it came from.
template <typename Step>
auto WithSceneSource(const SceneDocument& document, Step step) {
  // The step's result is passed through, so the same wrapper serves steps that return a value and
  // steps that return nothing.
  try {
    return step();
  } catch (const SceneValueError& e) {
    throw InputError(SceneErrorText(document, e));
  }
}

void ApplyFaults(const SceneFaults& faults, minihost::FaultPlan& plan) {
  for (const auto& suite : faults.missing_suites) plan.MakeSuiteUnavailable(suite.name, A_long(suite.version));
  for (const auto& call : faults.failing_calls) plan.FailCall(call.call, A_Err(call.code), int(call.nth));
}

// Frame numbers here are the 1-based ones the user sees: frame 7 gives frame_00007.png, and
// numbers above 99999 widen the name rather than cut it.
std::filesystem::path FramePath(const std::filesystem::path& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof(name), "frame_%05d.png", frame);
  return dir / name;
}

// The video format to write: the one asked for, or mp4 by default; none
// when ffmpeg is missing (said once in `notes`).
VideoFormat ChooseVideo(const RenderRequest& request, std::string* ffmpeg, std::ostream& notes) {
  // No video option means mp4; an explicit none skips the search for ffmpeg altogether.
  const VideoFormat wanted = request.video.value_or(VideoFormat::kMp4);
  if (wanted == VideoFormat::kNone) return VideoFormat::kNone;
  *ffmpeg = FindProgram("ffmpeg", request.search_path);
  if (!ffmpeg->empty()) return wanted;
  notes << "ravelline-render: ffmpeg is not on PATH: writing PNG frames only, no " << VideoExtension(wanted)
        << " video\n";
  return VideoFormat::kNone;
}

void MakeOutputDir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The folder is checked as well as the error, so a non-folder at that name fails too; the
  // message gives the system's error when there is one and otherwise says a file is in the way.
  if (ec || !std::filesystem::is_directory(dir))
    throw InputError("-o " + dir.string() + ": cannot make the output directory" +
                     (ec ? ": " + ec.message() : std::string(": a file of that name is in the way")));
}

void PressButton(minihost::Host& host, const std::string& identifier) {
  // The name is checked to exist and to be a button before the press is sent, so a wrong name is
  // an input error rather than a module failure.
  const int index = DeclaredParamIndex(host.project().effect, identifier);
  if (index < 0) throw InputError("--press-button " + identifier + ": the module declares no parameter of that name");
  if (host.project().effect.params[size_t(index)].def.param_type != PF_Param_BUTTON)
    throw InputError("--press-button " + identifier + ": that parameter is not a button");
  CheckCommand("the press of " + identifier, minihost::SendUserChangedParam(host, index), host.ReturnMessage());
  CheckHostBalanced(host, "the press of " + identifier);
}

// A new effect instance replaces FILL_COLOR by the colour it detects at its
// first UI update; a scene that sets FILL_COLOR is told so.
void NoteDetectedFillColor(const SceneDocument& document, const minihost::EffectInstance& effect, std::ostream& notes) {
  const auto values = FindMember(DocumentRoot(document.json), "effect");
  // A note is given only when the scene's effect values set FILL_COLOR and the module declares
  // IS_INIT with a zero value at time 0.
  if (!values || !FindMember(*values, "FILL_COLOR")) return;
  const int is_init = DeclaredParamIndex(effect, "IS_INIT");
  if (is_init < 0 || effect.params[size_t(is_init)].value.At(0.0).at(0) != 0.0) return;
  notes << "ravelline-render: note: IS_INIT is off, so the effect's first UI update replaces FILL_COLOR by the "
           "colour it detects in the layer; set IS_INIT to true to keep the scene's FILL_COLOR\n";
}

// The UI update renders the layer at the host's current frame for the
// fill-colour detection; a frame the host cannot allocate would only show
// there as the module's error, so it is caught first.
void CheckLayerFrameForUiUpdate(minihost::Host& host) {
  const minihost::Project& project = host.project();
  // current_frame counts from 0; the message adds 1 to name the frame as the user does.
  const int frame = project.comp.current_frame;
  const double seconds = minihost::Seconds(minihost::CompTimeOfFrame(project.comp, frame));
  try {
    // The geometry is taken at scale 1.0 on both axes and only its size is checked; a font that
    // cannot be loaded is reported under layer.font.
    const minihost::FrameGeometry geometry =
        minihost::LayerFrameAt(project, minihost::HostTextCache(host), seconds, 1.0, 1.0);
    if (!minihost::WorldSizeAllowed(geometry.width, geometry.height))
      throw InputError("frame " + std::to_string(frame + 1) + ": the layer frame is too large: " +
                       std::to_string(geometry.width) + " x " + std::to_string(geometry.height));
  } catch (const minihost::FontError& e) {
    throw InputError(std::string("layer.font: ") + e.what());
  }
}

minihost::FrameResult RenderOneFrame(minihost::Host& host, int frame, int downsample) {
  minihost::FrameOptions options;
  // A downsample of n scales both axes by 1/n: 2 renders at half width and half height.
  options.downsample_x = options.downsample_y = PF_RationalScale{1, A_u_long(downsample)};
  try {
    // The host counts frames from 0 and the user from 1, so frame 1 renders host frame 0.
    return minihost::RenderFrameAt(host, frame - 1, options);
  } catch (const minihost::FontError& e) {
    throw InputError("frame " + std::to_string(frame) + ": " + e.what());
  } catch (const minihost::FrameError& e) {
    throw InputError("frame " + std::to_string(frame) + ": " + e.what());
  }
}

// The host as a host that opens a saved project leaves it: the module set
// up, the scene's values in, one UI update sent, the button pressed.
void PrepareHost(minihost::Host& host, const RenderRequest& request, const SceneDocument& document,
                 const SceneSetup& setup, std::ostream& notes) {
  // Order matters here: the module is loaded before the comp and layer are placed, and faults are
  // planned before the effect is set up so that the set-up calls can meet them. The scene's values
  // are applied after set-up, followed by one UI update and the optional press.
  LoadEffectModule(host, request.module_path);
  host.project().comp = setup.comp;
  host.project().layer = setup.layer;
  ApplyFaults(setup.faults, host.faults());

  SetUpEffect(host);
  CheckHostBalanced(host, "parameter set-up");
  WithSceneSource(document, [&] {
    ApplyEffectValues(document.json, host.project().effect,
                      [&](const std::string& path) { return IsOverridden(document, path); });
  });
  NoteDetectedFillColor(document, host.project().effect, notes);
  // This check runs before the UI update, so an oversized or unloadable layer frame is an input
  // error instead of the module's error.
  CheckLayerFrameForUiUpdate(host);
  CheckCommand("the parameter UI update", minihost::SendUpdateParamsUI(host), host.ReturnMessage());
  CheckHostBalanced(host, "the parameter UI update");
  if (request.press_button) PressButton(host, *request.press_button);
}

void SaveProject(const minihost::Project& project, const std::filesystem::path& path) {
  try {
    WriteSceneFile(ProjectSceneJson(project), path);
  } catch (const RenderError& e) {
    // A failed write becomes an input error prefixed with the option, so the user sees which
    // option named the file.
    throw InputError(std::string("--save-project ") + e.what());
  }
}

// Renders `frames` one by one into PNG files in `dir` and, when a video
// format is given, pipes them to ffmpeg.
void WriteFrames(minihost::Host& host, const RenderRequest& request, const FrameRange& frames,
                 const std::filesystem::path& dir, const std::string& ffmpeg, VideoFormat video_format,
                 const std::string& scene_name, RenderReport& report) {
  // The writer is made at the first frame, so the video takes that frame's size; if a later step
  // throws, the optional destroys it, which per VideoWriter stops ffmpeg and removes the
  // unfinished file.
  std::optional<VideoWriter> video;
  Progress progress(request.progress_out != nullptr ? *request.progress_out : std::cerr, request.progress,
                    frames.count());
  for (int frame = frames.first; frame <= frames.last; ++frame) {
    const minihost::FrameResult result = RenderOneFrame(host, frame, request.downsample);
    const std::string what = "the render of frame " + std::to_string(frame);
    // The module's error and the balance check come before anything is written, so a frame that
    // fails leaves no PNG.
    CheckCommand(what, result.err, result.return_msg);
    CheckHostBalanced(host, what);
    // kLayer writes the effect's layer output; any other choice writes the composited frame.
    const minihost::WorldBuffer& world =
        request.output == FrameOutput::kLayer ? *result.layer_output : *result.comp_frame;
    const PF_EffectWorld view = world.View();
    const std::filesystem::path path = FramePath(dir, frame);
    WritePng(view, path);
    report.frames.push_back(path);
    if (video_format != VideoFormat::kNone) {
      if (!video) {
        const std::filesystem::path file = dir / (scene_name + "." + std::string(VideoExtension(video_format)));
        video.emplace(ffmpeg, video_format, file, view.width, view.height, host.project().comp.frame_rate);
      }
      video->WriteFrame(view);
    }
    progress.FrameDone();
  }
  progress.Finish();
  // The video is reported only after Finish has returned, that is after ffmpeg has ended without
  // error and the file has its name.
  if (video) {
    video->Finish();
    report.video = video->output();
  }
}

} // namespace

RenderReport RunRenderJob(const RenderRequest& request, std::ostream& notes) {
  // The downsample is checked before the scene is loaded, so a bad value fails at once: 0, and
  // anything above kMaxDownsample, is refused.
  if (request.downsample < 1 || request.downsample > kMaxDownsample)
    throw InputError("--downsample " + std::to_string(request.downsample) + ": expected a whole number from 1 to " +
                     std::to_string(kMaxDownsample));
  const SceneDocument document = LoadDocument(request);
  const SceneSetup setup = WithSceneSource(document, [&] { return ReadSceneSetup(document.json); });
  std::optional<FrameRange> requested;
  if (request.frames) requested = ParseFrameRange(*request.frames);
  // The parsed range is passed along with the option's text as written; without --frames both are
  // empty, and the choice rests with FramesToRender, given the comp's frame count and rate.
  const FrameRange frames = FramesToRender(requested ? &*requested : nullptr, request.frames.value_or(""),
                                           minihost::FrameCount(setup.comp), setup.comp.frame_rate);
  const std::filesystem::path dir =
      request.output_dir.empty() ? std::filesystem::path("out") / document.name : request.output_dir;
  MakeOutputDir(dir);

  RenderReport report;
  report.scene_name = document.name;
  minihost::Host host;
  PrepareHost(host, request, document, setup, notes);
  // The project is saved after the host is prepared, so it reflects the prepared state, and before
  // any frame is rendered.
  if (request.save_project) {
    SaveProject(host.project(), *request.save_project);
    report.project = *request.save_project;
  }
  std::string ffmpeg;
  const VideoFormat video_format = ChooseVideo(request, &ffmpeg, notes);
  WriteFrames(host, request, frames, dir, ffmpeg, video_format, document.name, report);
  return report;
}

int RenderCommand(const RenderRequest& request, bool quiet, std::ostream& out, std::ostream& err) {
  std::ostringstream discarded;
  // With quiet, notes go into a stream that is thrown away, while errors still go to err.
  std::ostream& notes = quiet ? static_cast<std::ostream&>(discarded) : err;
  try {
    RenderRequest job = request;
    if (job.progress_out == nullptr) job.progress_out = &err;
    const RenderReport report = RunRenderJob(job, notes);
    if (quiet) return kExitOk;
    if (report.project) out << "wrote " << report.project->string() << "\n";
    if (!report.frames.empty()) {
      // Three frames read as "wrote 3 frames: first ... last"; a single frame is named alone.
      out << "wrote " << report.frames.size() << (report.frames.size() == 1 ? " frame: " : " frames: ")
          << report.frames.front().string();
      if (report.frames.size() > 1) out << " ... " << report.frames.back().string();
      out << "\n";
    }
    if (report.video) out << "wrote " << report.video->string() << "\n";
    return kExitOk;
  } catch (const InputError& e) {
    err << "ravelline-render: " << e.what() << "\n";
    return kExitBadInput;
  } catch (const SceneValueError& e) {
    err << "ravelline-render: " << e.path() << ": " << e.what() << "\n";
    return kExitBadInput;
  } catch (const std::bad_alloc&) {
    err << "ravelline-render: out of memory\n";
    return kExitFailed;
  } catch (const std::exception& e) {
    err << "ravelline-render: " << e.what() << "\n";
    return kExitFailed;
  }
}

} // namespace ravelline_render
