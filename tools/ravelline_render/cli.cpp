/*
 * Turns the command line into one of the tool's commands and its exit code. ParseCommandLine fills
 * a CommandLine through CLI11 and reports parse errors itself, with escaped words and did-you-mean
 * hints. RunOrThrow then checks option combinations and dispatches, in this order of precedence,
 * to describe, a farm task, the studio, a farm submission, a batch or a single render.
 * RunCommandLine wraps it so any exception that escapes becomes one error line and exit code 1.
 */
#include "tools/ravelline_render/cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "minihost/host.h"
#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/nearest_words.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/describe.h"
#include "tools/ravelline_render/farm/farm_plan.h"
#include "tools/ravelline_render/farm/farm_task.h"
#include "tools/ravelline_render/farm/slurm_farm.h"
#include "tools/ravelline_render/output/message_writer.h"
#include "tools/ravelline_render/run/batch_job.h"
#include "tools/ravelline_render/run/cores.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/run/render_job.h"
#include "tools/ravelline_render/studio/studio_command.h"

namespace ravelline_render {
namespace {

// Only a module that cannot be loaded counts as bad input here (exit 2); failures while describing
// are reported by PrintDescription.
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
  // Collects the candidates: every argument, plus the value alone for an option written as
  // --name=value, so either form found in the message is replaced.
  std::vector<std::string> typed;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    typed.push_back(argument);
    const size_t equals = argument.find('=');
    if (argument.rfind('-', 0) == 0 && equals != std::string::npos) typed.push_back(argument.substr(equals + 1));
  }
  // Drops words that need no escape (ShownName leaves them unchanged) and empty ones, which would
  // match at every position.
  std::erase_if(typed, [](const std::string& word) { return word.empty() || minihost::ShownName(word) == word; });
  // Longest first, so where one word is a prefix of another, for example 'a b' and 'a b c', the
  // longer one is replaced whole rather than leaving its tail unescaped.
  std::sort(typed.begin(), typed.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::string text;
  // Walks the message once: at each position the first (longest) typed word found there is
  // replaced by its shown form and skipped over; otherwise one character is copied.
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
  // Every spelling the tool accepts, long names with '--' and short ones with '-', is a candidate
  // for the hint.
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  std::vector<std::pair<std::string, std::string>> hints; // the option typed, the hint
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    // Words after '--' are positional arguments, not options.
    if (word == "--") break;
    if (word.size() < 2 || word[0] != '-') continue;
    // --vidoe=mp4 is looked up as --vidoe; a word without '=' stays whole, since npos takes the
    // rest.
    word = word.substr(0, word.find('='));
    // Known options are skipped even though CLI11 rejected the line, as the extra word may have
    // been something else.
    if (std::find(names.begin(), names.end(), word) != names.end()) continue;
    const std::string hint = DidYouMean(NearestWords(word, names, 1), minihost::ShownName);
    if (!hint.empty()) hints.emplace_back(word, hint);
  }
  if (hints.size() == 1) return " (" + hints.front().second + ")";
  std::string text;
  // With several hints, each is prefixed by the option typed, shown escaped, and they are joined
  // by '; '.
  for (const auto& [word, hint] : hints) text += (text.empty() ? " (" : "; ") + minihost::ShownName(word) + ": " + hint;
  // No hints give an empty string, which the caller replaces with ' (see --help)'.
  return text.empty() ? text : text + ")";
}

// What the command line asks for.
struct CommandLine {
  std::optional<int> exit_code; // --help, --version or a parse error: end with it
  RenderRequest request;
  bool describe = false, json = false, quiet = false;
  // The --data file; when it is non-empty, a batch is run instead of a single render.
  std::string data;
  bool force = false;
  FarmRequest farm;
  std::string farm_task; // a farm's plan: run one of its tasks
  // --task: which of the plan's tasks to run; only read together with farm_task.
  int task_index = -1;
  bool studio = false;
  StudioAddress studio_address;
};

CommandLine ParseCommandLine(int argc, char** argv, std::ostream& err) {
  CommandLine line;
  RenderRequest& request = line.request;
  CLI::App app{
      "ravelline-render: renders a scene through the Ravelline effect module.\n"
      "Without SCENE it renders the built-in demo scene."};
  // Set before parsing so that --module, when given, overwrites this default taken from the
  // program's own path.
  request.module_path = DefaultModulePath(argc > 0 ? argv[0] : nullptr);
  std::string scene, output_dir, frames, output = "comp", video, video_file, frames_out = "png", save_project,
                                         press_button;
  // References into `line`, so CLI11 writes these flags straight into the result.
  bool& describe = line.describe;
  bool& json = line.json;
  bool& quiet = line.quiet;
  bool clean = false;
  std::string farm;
  std::vector<std::string> farm_args;

  app.add_option("SCENE", scene, "scene file (JSON); with --data, the template of every row");
  app.add_option("-o,--output-dir", output_dir,
                 "directory for the frames and the video (default out/<scene name>); with --data a pattern: "
                 "'out/{name}' takes each row's cell in the column name");
  app.add_option("--frames", frames, "frame N alone, or frames A-B (numbered from 1, as the files are)");
  app.add_option("--downsample", request.downsample, "render at 1/F of the size (1 to 64)");
  app.add_option("--set", request.sets, "override a value: ID=VALUE for an effect parameter, a.b.c=VALUE for any")
      ->allow_extra_args(false);
  app.add_option("--output", output,
                 "comp: the composited frame; layer: the effect's output before compositing; layer:NAME: that of "
                 "the named layer")
      ->check([](const std::string& value) {
        // 'layer:' alone is refused: the size check needs at least one character of NAME after the
        // six of the prefix.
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
  app.add_option("--data", line.data,
                 "render one output per row of a CSV file or a JSON list of objects: each column is a --set, and "
                 "-o and --video-file name the outputs from the row ('out/{name}')");
  app.add_flag("--force", line.force, "with --data: render rows whose outputs are complete again");
  app.add_option("--farm", farm, "slurm: submit the work as a Slurm array job and wait for it")
      ->check(CLI::IsMember({"slurm"}));
  app.add_option("--chunk-frames", line.farm.chunk_frames,
                 "with --farm: frames per task (default: a whole scene or row per task)");
  app.add_option("--farm-args", farm_args,
                 "with --farm: options for sbatch, split at spaces (\"--partition=render --time=30\")");
  app.add_option("--retries", line.farm.retries, "with --farm: times a failed task is submitted again (default 2)");
  app.add_flag("--dry-run", line.farm.dry_run, "with --farm: print the batch scripts and sbatch calls, submit nothing");
  // Hidden options (empty group), used when the tool runs one task of a plan with --farm-task PLAN
  // --task N.
  app.add_option("--farm-task", line.farm_task)->group("");
  app.add_option("--task", line.task_index)->group("");
  app.add_flag("--studio", line.studio,
               "open the scene (or the built-in demo) in a local web page: prints its address and serves it "
               "until stopped");
  app.add_option("--port", line.studio_address.port, "with --studio: the port to listen on (default: a free one)");
  app.add_option("--host", line.studio_address.host,
                 "with --studio: the address to listen on (default 127.0.0.1, this machine alone)");
  app.add_flag("-q,--quiet", quiet, "print nothing but errors");
  app.set_version_flag("--version", "ravelline-render " RAVELLINE_VERSION, "print the release version and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) { // --help or --version
    line.exit_code = app.exit(e);
    return line;
  } catch (const CLI::ExtrasError& e) {
    const std::string hint = UnknownOptionHint(app, argc, argv);
    err << "ravelline-render: " << ParseErrorText(e.what(), argc, argv) << (hint.empty() ? " (see --help)" : hint)
        << "\n";
    line.exit_code = kExitBadInput;
    return line;
  } catch (const CLI::ParseError& e) {
    err << "ravelline-render: " << ParseErrorText(e.what(), argc, argv) << " (see --help)\n";
    line.exit_code = kExitBadInput;
    return line;
  }

  // Empty strings mean not given, so the optional fields of the request stay unset.
  if (!scene.empty()) request.scene = scene;
  request.output_dir = output_dir;
  if (!frames.empty()) request.frames = frames;
  // Both 'layer' and 'layer:NAME' give kLayer; 'layer:glow' also sets output_layer to 'glow',
  // while plain 'layer' leaves it unset.
  request.output = output == "comp" ? FrameOutput::kComp : FrameOutput::kLayer;
  if (output.starts_with("layer:")) request.output_layer = output.substr(6);
  if (!video.empty()) request.video = VideoFormatNamed(video);
  if (!video_file.empty()) request.video_file = video_file;
  request.write_frames = frames_out == "png";
  request.clean = clean;
  if (!save_project.empty()) request.save_project = save_project;
  if (!press_button.empty()) request.press_button = press_button;
  // PATH is kept, empty when unset, for the later search for programs such as ffmpeg.
  const char* path = std::getenv("PATH");
  request.search_path = path != nullptr ? path : "";
  // Quiet wins; otherwise a bar when stderr is a terminal, and plain lines when it is redirected,
  // for example to a log file.
  request.progress = quiet                   ? ProgressStyle::kQuiet
                     : isatty(STDERR_FILENO) ? ProgressStyle::kBar
                                             : ProgressStyle::kLines;
  line.farm.slurm = farm == "slurm";
  // Each --farm-args value is split at whitespace: '--partition=render --time=30' adds two sbatch
  // arguments.
  for (const std::string& given : farm_args) {
    std::istringstream words(given);
    for (std::string word; words >> word;) line.farm.sbatch_args.push_back(word);
  }
  return line;
}

// The options that only a farm takes, given without --farm.
void CheckFarmOptions(const CommandLine& line, int argc, char** argv) {
  // The raw arguments are scanned, not the parsed fields, because a field left at its default
  // cannot be told apart from one typed with that value.
  if (line.farm.slurm) return;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    for (const std::string_view option : {"--chunk-frames", "--farm-args", "--retries", "--dry-run"}) {
      // Matches '--retries' and '--retries=3' but not a longer option that merely begins with the
      // same letters.
      if (word == option || (word.starts_with(option) && word.size() > option.size() && word[option.size()] == '='))
        throw InputError(std::string(option) + " is for --farm slurm");
    }
  }
}

// The options that only the studio takes, given without --studio.
void CheckStudioOptions(const CommandLine& line, int argc, char** argv) {
  // With --studio the port must fit in 0..65535 and a farm is refused; the argv scan below is
  // needed only when --studio is absent.
  if (line.studio) {
    if (line.studio_address.port < 0 || line.studio_address.port > 65535)
      throw InputError("--port " + std::to_string(line.studio_address.port) + ": expected a port from 1 to 65535");
    if (line.farm.slurm) throw InputError("--studio is a page of its own: leave out --farm");
    return;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    for (const std::string_view option : {"--port", "--host"}) {
      if (word == option || (word.starts_with(option) && word.size() > option.size() && word[option.size()] == '='))
        throw InputError(std::string(option) + " is for --studio");
    }
  }
}

// The studio: the module described once for the page's controls, then the
// page served until a stop signal.
int Studio(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // Copies only what the page needs from the render request; frames, output and video options are
  // not passed on.
  StudioRequest studio;
  studio.scene = line.request.scene;
  if (!line.data.empty()) studio.data = line.data;
  studio.sets = line.request.sets;
  studio.module_path = line.request.module_path;
  studio.address = line.studio_address;
  // The module is loaded in a host of its own, which is destroyed at the end of this block, before
  // serving; the page gets its description as JSON.
  try {
    minihost::Host host;
    LoadEffectModule(host, studio.module_path);
    studio.description = DescriptionJson(DescribeModule(host));
  } catch (...) {
    // ReportFailure turns whatever was thrown into the tool's one line and the exit code its kind
    // calls for.
    return ReportFailure(err);
  }
  return StudioCommand(studio, out, err);
}

int RunOrThrow(int argc, char** argv, std::ostream& out, std::ostream& err) {
  // A video's ffmpeg that stops early is reported as an error, not a signal;
  // children are reaped by the tool, whatever SIGCHLD it was started with
  // (an ignored SIGCHLD would reap them unseen, and their ends be lost).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGCHLD, SIG_DFL);

  CommandLine line = ParseCommandLine(argc, argv, err);
  // --help, --version or a parse error have already written their output; nothing else runs.
  if (line.exit_code) return *line.exit_code;
  // The progress bar moves the cursor on purpose: it writes to the terminal itself.
  line.request.progress_out = &std::cerr;
  // The JSON document is data for programs, written as it is.
  if (line.describe) return Describe(line.request.module_path, line.json, line.json ? std::cout : out, err);
  // Handled before the option checks below: a task's real options come from the plan, not from
  // this command line.
  if (!line.farm_task.empty()) {
    // One task of a farm's plan: the command line the plan keeps, parsed as
    // it was when the work was submitted.
    std::vector<std::string> words{argc > 0 ? argv[0] : "ravelline-render"};
    const FarmPlan plan = ReadFarmPlan(line.farm_task);
    words.insert(words.end(), plan.arguments.begin(), plan.arguments.end());
    std::vector<char*> task_argv;
    // task_argv points into the strings of `words`, which must outlive the parse; data() gives the
    // writable char* that ParseCommandLine's argv type needs.
    for (std::string& word : words) task_argv.push_back(word.data());
    CommandLine submitted = ParseCommandLine(int(task_argv.size()), task_argv.data(), err);
    if (submitted.exit_code) return *submitted.exit_code;
    // The module path comes from this invocation, not from the plan, so each task loads the module
    // that its own command line, or the default path, names.
    submitted.request.module_path = line.request.module_path;
    return FarmTaskCommand(plan, line.task_index, submitted.request, out, err);
  }
  try {
    // Both checks throw InputError, which is reported as bad input with exit 2.
    CheckFarmOptions(line, argc, argv);
    CheckStudioOptions(line, argc, argv);
  } catch (const InputError& e) {
    err << "ravelline-render: " << e.what() << "\n";
    return kExitBadInput;
  }
  if (line.studio) return Studio(line, out, err);
  // --clean removes frames past the end of one scene, so it is refused with a batch or a farm.
  if (line.request.clean && (line.farm.slurm || !line.data.empty())) {
    err << "ravelline-render: --clean is for a render of one scene, without --data or --farm\n";
    return kExitBadInput;
  }
  if (line.farm.slurm) {
    // The arguments as typed, without the program name: the same form as a plan's arguments, which
    // a task puts after argv[0] and parses again.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return FarmCommand(line.request, line.data, line.force, line.farm, arguments, line.quiet, out, err);
  }
  // --data takes precedence over a single render; --force is accepted only here and with the farm.
  if (!line.data.empty()) {
    BatchRequest batch{line.request, line.data, line.force, std::nullopt, {}};
    return BatchCommand(batch, line.quiet, out, err);
  }
  // Reached only without --data and --farm, where --force has no rows to render again.
  if (line.force) {
    err << "ravelline-render: --force is for --data\n";
    return kExitBadInput;
  }
  return RenderCommand(line.request, line.quiet, out, err);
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
