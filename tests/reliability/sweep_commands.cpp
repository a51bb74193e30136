#include "sweep_commands.h"

#include <stdexcept>

#include "params/param_ids.h"
#include "render_scene.h"
#include "support/linked_effect.h"

namespace ravelline_reliability {
namespace {

using ravelline::DETECT_FILL_COLOR;
using ravelline::IS_INIT;

void Require(PF_Err err, const char* what) {
  if (err != PF_Err_NONE) throw std::runtime_error(std::string(what) + " failed with " + std::to_string(err));
}

// The linked effect attached, with global and parameter set-up done.
void SetUp(minihost::Host& host) {
  SmallTextLayer(host, "Ab");
  host.AttachModule(ravelline_test::LinkedModule());
  Require(host.GlobalSetup(), "global set-up");
  Require(host.ParamsSetup(), "parameter set-up");
}

} // namespace

std::vector<SweepCommand> SweepCommands() {
  std::vector<SweepCommand> commands;
  commands.push_back({"parameter set-up", CommandKind::kParamsSetup,
                      [](minihost::Host& host) {
                        SmallTextLayer(host, "Ab");
                        host.AttachModule(ravelline_test::LinkedModule());
                        Require(host.GlobalSetup(), "global set-up");
                      },
                      [](minihost::Host& host) { return host.ParamsSetup(); }});
  commands.push_back({"UI update (first use)", CommandKind::kUpdateParamsUI,
                      [](minihost::Host& host) {
                        SetUp(host);
                        host.project().effect().params.at(size_t(IS_INIT)).value.Set({0});
                      },
                      [](minihost::Host& host) { return host.UpdateParamsUI(); }});
  commands.push_back({"DETECT_FILL_COLOR button", CommandKind::kButton, SetUp,
                      [](minihost::Host& host) { return host.PressButton(DETECT_FILL_COLOR); }});
  commands.push_back({"about", CommandKind::kAbout, SetUp, [](minihost::Host& host) {
                        std::string text;
                        return host.About(&text);
                      }});
  for (const bool guides : {false, true}) {
    commands.push_back(
        {guides ? "render with guides" : "render", CommandKind::kRender,
         [guides](minihost::Host& host) {
           SetUp(host);
           BuildRenderScene(host, guides);
         },
         [](minihost::Host& host) { return minihost::RenderFrameAt(host, kSweepFrame, SmallFrameOptions()).err; }});
  }
  return commands;
}

} // namespace ravelline_reliability
