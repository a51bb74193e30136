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

// What a command answered: its result, and the message its (first failing)
// module command left, with the out_flags that say whether it is shown.
struct CommandAnswer {
  PF_Err err = PF_Err_NONE;
  std::string message;
  PF_OutFlags out_flags = 0;
};

struct SweepCommand {
  std::string name;
  CommandKind kind;
  std::function<void(minihost::Host&)> prepare;      // attach, set up, build the scene
  std::function<CommandAnswer(minihost::Host&)> run; // the command under test
};

// Parameter set-up; a UI update with IS_INIT off (the first-use detection
// runs); the DETECT_FILL_COLOR button; about; a small render with every
// feature on (render_scene.h), once without and once with both guides; and a
// render of a composition of three instances, one in a precomposition.
std::vector<SweepCommand> SweepCommands();

} // namespace ravelline_reliability
