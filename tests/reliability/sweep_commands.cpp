/*
 * Lists the commands the fault sweep drives. Each one pairs a prepare step, which brings a new
 * host to the state just before the command, with a run step that returns the command's
 * CommandAnswer. Prepare steps throw std::runtime_error, through Require, when a set-up command
 * fails.
 */
#include "sweep_commands.h"

#include <cstring>
#include <stdexcept>

#include "params/param_ids.h"
#include "render_scene.h"
#include "support/linked_effect.h"

namespace ravelline_reliability {
namespace {

using ravelline::DETECT_FILL_COLOR;
using ravelline::IS_INIT;

// For example "global set-up failed with 3" for an error code of 3.
void Require(PF_Err err, const char* what) {
  if (err != PF_Err_NONE) throw std::runtime_error(std::string(what) + " failed with " + std::to_string(err));
}

// The linked effect attached, with global set-up done.
void Attach(minihost::Host& host) {
  host.AttachModule(ravelline_test::LinkedModule());
  Require(host.GlobalSetup(), "global set-up");
}

// The small single-layer scene, attached, with global and parameter set-up done.
void SetUp(minihost::Host& host) {
  SmallTextLayer(host, "Ab");
  Attach(host);
  Require(host.ParamsSetup(), "parameter set-up");
}

// A command's result with its out_data as the command left it.
CommandAnswer AnswerOf(minihost::Host& host, PF_Err err) {
  const PF_OutData& out = host.out_data();
  // strnlen is bounded by the buffer size, so a message that fills the whole buffer with no NUL is
  // not read past its end.
  return {err, std::string(out.return_msg, strnlen(out.return_msg, sizeof(out.return_msg))), out.out_flags};
}

// A frame of the main composition at half resolution: the first failure of
// any of its render commands.
CommandAnswer RenderSweepFrame(minihost::Host& host) {
  // Only frame kSweepFrame (9) is rendered; FrameResult reports the first failing render command.
  const minihost::FrameResult frame = minihost::RenderFrameAt(host, kSweepFrame, SmallFrameOptions());
  return {frame.err, frame.return_msg, frame.err_out_flags};
}

} // namespace

std::vector<SweepCommand> SweepCommands() {
  std::vector<SweepCommand> commands;
  // Stops before ParamsSetup, the command under test; the text is set first because set-up renders
  // the layer once.
  commands.push_back({"parameter set-up", CommandKind::kParamsSetup,
                      [](minihost::Host& host) {
                        SmallTextLayer(host, "Ab");
                        Attach(host);
                      },
                      [](minihost::Host& host) { return AnswerOf(host, host.ParamsSetup()); }});
  commands.push_back({"UI update (first use)", CommandKind::kUpdateParamsUI,
                      [](minihost::Host& host) {
                        SetUp(host);
                        // IS_INIT at 0 makes the UI update run the first-use detection.
                        host.project().effect().params.at(size_t(IS_INIT)).value.Set({0});
                      },
                      [](minihost::Host& host) { return AnswerOf(host, host.UpdateParamsUI()); }});
  commands.push_back({"DETECT_FILL_COLOR button", CommandKind::kButton, SetUp,
                      [](minihost::Host& host) { return AnswerOf(host, host.PressButton(DETECT_FILL_COLOR)); }});
  commands.push_back({"about", CommandKind::kAbout, SetUp, [](minihost::Host& host) {
                        // The text is discarded; only the answer counts.
                        std::string text;
                        return AnswerOf(host, host.About(&text));
                      }});
  // Adds two entries, the first without guides and the second with them.
  for (const bool guides : {false, true}) {
    commands.push_back({guides ? "render with guides" : "render", CommandKind::kRender,
                        [guides](minihost::Host& host) {
                          SetUp(host);
                          BuildRenderScene(host, guides);
                        },
                        RenderSweepFrame});
  }
  commands.push_back({"composition render", CommandKind::kRender,
                      [](minihost::Host& host) {
                        // No ParamsSetup here: BuildCompositionScene declares each of its
                        // instances itself.
                        Attach(host);
                        BuildCompositionScene(host);
                      },
                      RenderSweepFrame});
  return commands;
}

} // namespace ravelline_reliability
