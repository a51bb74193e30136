#pragma once

namespace ravelline_render {

// Parses the command line and runs the tool; returns the process exit code.
int RunCommandLine(int argc, char** argv);

} // namespace ravelline_render
