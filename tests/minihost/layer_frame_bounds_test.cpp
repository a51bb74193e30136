// A layer placed so far away that its frame cannot be had: the frame's size
// saturates, and the host refuses the frame instead of making a wrong one,
// whether it renders the layer or only hands its frame back cleared.
#include <gtest/gtest.h>

#include <limits>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "minihost/render/layer_frame.h"
#include "minihost/render/layer_render.h"
#include "minihost/text/text_cache.h"

namespace minihost {
namespace {

struct FarCase {
  const char* name;
  double position_x;
};

class LayerFrameBoundsTest : public ::testing::TestWithParam<FarCase> {};

TEST_P(LayerFrameBoundsTest, FrameTooLargeToHaveIsRefused) {
  Project project;
  project.layer().text = "Far";
  project.layer().font_size = 20;
  project.layer().position = Vec3{GetParam().position_x, 40, 0};
  TextCache cache;
  const FrameGeometry geometry = LayerFrameAt(project, cache, 0.0, 0.5, 0.5);
  EXPECT_EQ(geometry.width, std::numeric_limits<A_long>::max());
  EXPECT_GE(geometry.height, 1);

  Host host; // no module: the frame is refused before any command
  host.project() = project;
  EXPECT_THROW(RenderFrameAt(host, 0), FrameError);
  // A layer that the frame does not show gives its frame cleared, which is
  // refused alike.
  host.project().layer().trimmed = true;
  host.project().layer().in_point = 10;
  EXPECT_THROW(RenderFrameAt(host, 0), FrameError);
}

INSTANTIATE_TEST_SUITE_P(Positions, LayerFrameBoundsTest,
                         ::testing::Values(FarCase{"Huge", 6.2854e300}, FarCase{"BeyondAnInt", 5e9},
                                           FarCase{"Infinite", std::numeric_limits<double>::infinity()}),
                         [](const auto& info) { return std::string(info.param.name); });

// A host with a smaller world budget refuses the frames beyond it alike: the
// layer's and, below it, the composition's.
TEST(LayerFrameBoundsTest, FrameBeyondTheHostsBudgetIsRefused) {
  Host host; // no module: the frames are refused before any command
  host.project().layer().text = "Near";
  host.project().layer().font_size = 20;
  host.project().layer().position = Vec3{200, 40, 0}; // the layer frame reaches past the composition's
  host.project().comp.width = 100;
  host.project().comp.height = 50;
  host.max_world_pixels = 100 * 50; // room for the composition frame only
  EXPECT_THROW(RenderFrameAt(host, 0), FrameError);
  host.max_world_pixels = 100 * 50 - 1;
  EXPECT_THROW(RenderFrameAt(host, 0), FrameError);
}

TEST(LayerFrameBoundsTest, FrameWithinReachKeepsItsSize) {
  Project project;
  project.layer().text = "Near";
  project.layer().font_size = 20;
  project.comp.width = 100;
  project.comp.height = 50;
  project.layer().frame_margin = 0;
  project.layer().position = Vec3{-500, 40, 0}; // the glyphs lie left of the frame's corner
  TextCache cache;
  const FrameGeometry geometry = LayerFrameAt(project, cache, 0.0, 0.5, 0.5);
  EXPECT_EQ(geometry.width, 50);
  EXPECT_EQ(geometry.height, 25);
}

} // namespace
} // namespace minihost
