// The built-in demo scene: examples/demo.json, embedded at build time.
#pragma once

#include <string_view>

namespace ravelline_render {

std::string_view DemoSceneJson();

} // namespace ravelline_render
