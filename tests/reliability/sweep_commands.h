// The commands the fault sweep drives, each on a fresh stand-in host with the
// linked effect: how the host is made ready (without faults), and the command
// itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "expected_outcome.h"
#include "minihost/host.h"

namespace ravelline_reliability {

struct SweepCommand {
  std::string name;
  CommandKind kind;
  std::function<void(minihost::Host&)> prepare; // attach, set up, build the scene
  std::function<PF_Err(minihost::Host&)> run;   // the command under test
};

// Parameter set-up; a UI update with IS_INIT off (the first-use detection
// runs); the DETECT_FILL_COLOR button; about; and a small render with every
// feature on (render_scene.h), once without and once with both guides.
std::vector<SweepCommand> SweepCommands();

} // namespace ravelline_reliability
