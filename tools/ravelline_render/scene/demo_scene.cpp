/*
 * Returns the scene JSON that the build embeds as a generated constant.
 */
#include "tools/ravelline_render/scene/demo_scene.h"

#include "ravelline_render/generated/demo_scene.h"

namespace ravelline_render {

std::string_view DemoSceneJson() { return generated::kDemoSceneJson; }

} // namespace ravelline_render
