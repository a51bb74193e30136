// The module's life in one run of the tool: loaded, set up, checked after
// every command for anything it left with the host.
#pragma once

#include <string>

#include "minihost/host.h"

namespace ravelline_render {

// The effect module beside the tool's own executable (Ravelline.so).
std::string DefaultModulePath(const char* argv0);

// Loads and registers the module. Throws InputError for a file that cannot
// be loaded or whose property list is wrong.
void LoadEffectModule(minihost::Host& host, const std::string& path);

// Global set-up, then parameter set-up into a list that holds only the host's
// input layer. The parameters keep their declared values and UI state; no UI
// update is sent yet, so a scene's values can go in first as a host loading
// a saved project puts them. Throws ModuleCommandError.
void SetUpEffect(minihost::Host& host);

// Throws RenderError when the module left handles or suites with the host,
// or handed back one it did not hold, naming what and after which command.
void CheckHostBalanced(minihost::Host& host, const std::string& after);

} // namespace ravelline_render
