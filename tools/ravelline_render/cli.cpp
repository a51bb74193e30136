#include "tools/ravelline_render/cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/nearest_words.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/describe.h"
#include "tools/ravelline_render/message_writer.h"
#include "tools/ravelline_render/run/cores.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/run/render_job.h"

namespace ravelline_render {
namespace {

int Describe(const std::string& module_path, bool json, std::ostream& out, std::ostream& err) {
  minihost::Host host;
  try {
    LoadEffectModule(host, module_path);
  } catch (const InputError& e) {
    err << "ravelline-render: " << e.what() << "\n";
    return kExitBadInput;
  }
  return PrintDescription(host, json, out, err);
}

// CLI11's message with the words it quotes from the command line shown as
// the tool's own messages show them: each argument, or the value after an
// option's "=", that needs an escape (minihost::ShownName).
std::string ParseErrorText(const std::string& message, int argc, char** argv) {
  std::vector<std::string> typed;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    typed.push_back(argument);
    const size_t equals = argument.find('=');
    if (argument.rfind('-', 0) == 0 && equals != std::string::npos) typed.push_back(argument.substr(equals + 1));
  }
  std::erase_if(typed, [](const std::string& word) { return word.empty() || minihost::ShownName(word) == word; });
  std::sort(typed.begin(), typed.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::string text;
  for (size_t at = 0; at < message.size();) {
    const auto word = std::find_if(typed.begin(), typed.end(),
                                   [&](const std::string& w) { return message.compare(at, w.size(), w) == 0; });
    if (word == typed.end()) {
      text += message[at++];
    } else {
      text += minihost::ShownName(*word);
      at += word->size();
    }
  }
  return text;
}

// " (did you mean --frames?)" for an option typed that the tool does not know
// and that comes near one it does; for several such options
// " (--frame: did you mean --frames?; --vidoe: did you mean --video?)";
// empty when none comes near.
std::string UnknownOptionHint(const CLI::App& app, int argc, char** argv) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  std::vector<std::pair<std::string, std::string>> hints; // the option typed, the hint
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--") break;
    if (word.size() < 2 || word[0] != '-') continue;
    word = word.substr(0, word.find('='));
    if (std::find(names.begin(), names.end(), word) != names.end()) continue;
    const std::string hint = DidYouMean(NearestWords(word, names, 1), minihost::ShownName);
    if (!hint.empty()) hints.emplace_back(word, hint);
  }
  if (hints.size() == 1) return " (" + hints.front().second + ")";
  std::string text;
  for (const auto& [word, hint] : hints) text += (text.empty() ? " (" : "; ") + minihost::ShownName(word) + ": " + hint;
  return text.empty() ? text : text + ")";
}

int RunOrThrow(int argc, char** argv, std::ostream& out, std::ostream& err) {
  // A video's ffmpeg that stops early is reported as an error, not a signal;
  // children are reaped by the tool, whatever SIGCHLD it was started with
  // (an ignored SIGCHLD would reap them unseen, and their ends be lost).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGCHLD, SIG_DFL);

  CLI::App app{
      "ravelline-render: renders a scene through the Ravelline effect module.\n"
      "Without SCENE it renders the built-in demo scene."};
  RenderRequest request;
  request.module_path = DefaultModulePath(argc > 0 ? argv[0] : nullptr);
  std::string scene, output_dir, frames, output = "comp", video, video_file, frames_out = "png", save_project,
                                         press_button;
  bool describe = false, json = false, quiet = false, clean = false;

  app.add_option("SCENE", scene, "scene file (JSON)");
  app.add_option("-o,--output-dir", output_dir, "directory for the frames and the video (default out/<scene name>)");
  app.add_option("--frames", frames, "frame N alone, or frames A-B (numbered from 1, as the files are)");
  app.add_option("--downsample", request.downsample, "render at 1/F of the size (1 to 64)");
  app.add_option("--set", request.sets, "override a value: ID=VALUE for an effect parameter, a.b.c=VALUE for any")
      ->allow_extra_args(false);
  app.add_option("--output", output,
                 "comp: the composited frame; layer: the effect's output before compositing; layer:NAME: that of "
                 "the named layer")
      ->check([](const std::string& value) {
        return value == "comp" || value == "layer" || (value.starts_with("layer:") && value.size() > 6)
                   ? std::string()
                   : minihost::ShownName(value) + " is not comp, layer or layer:NAME";
      });
  app.add_option("--video", video,
                 "mp4 (the default when ffmpeg is on PATH), gif, mov (ProRes 4444 with alpha), "
                 "webm (VP9 with alpha) or none")
      ->check(CLI::IsMember({"mp4", "gif", "mov", "webm", "none"}));
  app.add_option("--video-file", video_file,
                 "write the video to PATH instead of DIR/<scene name>.<format>; its extension (.mp4, .gif, .mov, "
                 ".webm) picks the format unless --video is given");
  app.add_option("--video-preset", request.video_preset,
                 "x264's preset for an mp4: ultrafast ... veryslow, faster against a smaller file (default medium)");
  app.add_option("--frames-out", frames_out, "png: a PNG file per frame (the default); none: the video alone")
      ->check(CLI::IsMember({"png", "none"}));
  app.add_option("--jobs", request.jobs, "render processes (default 1)");
  app.add_option("--render-threads", request.render_threads,
                 "frames each process renders at once (default: the cores each process has, here " +
                     std::to_string(UsableCores()) + " for one process)");
  app.add_flag("--clean", clean,
               "remove the frames of an earlier render numbered past the scene's last frame from the output "
               "directory");
  app.add_option("--save-project", save_project, "write the scene with the values the module wrote to FILE");
  app.add_option("--module", request.module_path, "the effect module to load");
  app.add_option("--press-button", press_button, "press a button parameter (DETECT_FILL_COLOR) before rendering");
  auto* describe_flag = app.add_flag("--describe", describe, "print what the host learned about the module");
  app.add_flag("--json", json, "with --describe: print one JSON object")->needs(describe_flag);
  app.add_flag("-q,--quiet", quiet, "print nothing but errors");
  app.set_version_flag("--version", "ravelline-render " RAVELLINE_VERSION, "print the release version and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) { // --help or --version
    return app.exit(e);
  } catch (const CLI::ExtrasError& e) {
    const std::string hint = UnknownOptionHint(app, argc, argv);
    err << "ravelline-render: " << ParseErrorText(e.what(), argc, argv) << (hint.empty() ? " (see --help)" : hint)
        << "\n";
    return kExitBadInput;
  } catch (const CLI::ParseError& e) {
    err << "ravelline-render: " << ParseErrorText(e.what(), argc, argv) << " (see --help)\n";
    return kExitBadInput;
  }

  // The JSON document is data for programs, written as it is.
  if (describe) return Describe(request.module_path, json, json ? std::cout : out, err);

  if (!scene.empty()) request.scene = scene;
  request.output_dir = output_dir;
  if (!frames.empty()) request.frames = frames;
  request.output = output == "comp" ? FrameOutput::kComp : FrameOutput::kLayer;
  if (output.starts_with("layer:")) request.output_layer = output.substr(6);
  if (!video.empty()) request.video = VideoFormatNamed(video);
  if (!video_file.empty()) request.video_file = video_file;
  request.write_frames = frames_out == "png";
  request.clean = clean;
  if (!save_project.empty()) request.save_project = save_project;
  if (!press_button.empty()) request.press_button = press_button;
  const char* path = std::getenv("PATH");
  request.search_path = path != nullptr ? path : "";
  request.progress = quiet                   ? ProgressStyle::kQuiet
                     : isatty(STDERR_FILENO) ? ProgressStyle::kBar
                                             : ProgressStyle::kLines;
  request.progress_out = &std::cerr;
  return RenderCommand(request, quiet, out, err);
}

} // namespace

int RunCommandLine(int argc, char** argv) {
  // Every failure ends as one line and an exit code, never as an escaped
  // exception; every line goes through a MessageWriter.
  MessageWriter out(std::cout);
  MessageWriter err(std::cerr);
  try {
    return RunOrThrow(argc, argv, out, err);
  } catch (const std::exception& e) {
    err << "ravelline-render: " << e.what() << "\n";
  } catch (...) {
    err << "ravelline-render: an unknown error\n";
  }
  return kExitFailed;
}

} // namespace ravelline_render
