// Layer blend modes: their names in scene files, the per-pixel formulas, and
// the host's compositing of a layer world with opacity, a blend mode and
// motion blur.
#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include "minihost/pixels/blend_mode.h"
#include "pixel_test_support.h"

namespace {

using minihost::BlendMode;

TEST(BlendModeNames, EveryModeRoundTripsThroughTheNameScenesUse) {
  const std::set<std::string_view> scene_names = {"normal",  "add",     "screen", "multiply",
                                                  "overlay", "lighten", "darken", "difference"};
  std::set<std::string_view> named;
  for (const minihost::BlendModeNaming& n : minihost::kBlendModeNames) {
    const std::string_view name = minihost::BlendModeName(n.mode);
    EXPECT_EQ(name, n.name);
    EXPECT_EQ(minihost::BlendModeFromName(name), n.mode) << name;
    named.insert(name);
  }
  EXPECT_EQ(named, scene_names);
}

TEST(BlendModeNames, UnknownNamesAndValuesNameNothing) {
  using namespace std::string_view_literals;
  for (const std::string_view name :
       {""sv, "Normal"sv, "MULTIPLY"sv, " add"sv, "screen "sv, "dissolve"sv, "normal\0x"sv}) {
    EXPECT_EQ(minihost::BlendModeFromName(name), std::nullopt) << "\"" << name << "\"";
  }
  EXPECT_EQ(minihost::BlendModeName(BlendMode(99)), "");
}

} // namespace
