// A layer placed so far away that its frame cannot be had: the frame's size
// saturates, and the host refuses the frame instead of making a wrong one,
// whether it renders the layer or only hands its frame back cleared.
#include <gtest/gtest.h>

#include <limits>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "minihost/render/layer_frame.h"
#include "minihost/render/layer_render.h"
#include "minihost/text/layer_image.h"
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

// Glyphs left of or above the composition-aligned corner are never cut off:
// the frame reaches over them in whole world pixels, and its aligned corner
// lies on world pixel (reach_x, reach_y).
TEST(LayerFrameBoundsTest, FrameReachesOverGlyphsLeftOfAndAboveItsCorner) {
  struct Case {
    const char* name;
    Vec3 position;
    double scale;
    bool reaches_x;
    bool reaches_y;
  };
  const Case cases[] = {
      {"inside", Vec3{50, 40, 0}, 1.0, false, false},
      {"left", Vec3{-500, 40, 0}, 0.5, true, false},
      {"above", Vec3{50, 5, 0}, 1.0, false, true},
      {"both", Vec3{-20, -30, 0}, 1.0, true, true},
      {"both_downsampled", Vec3{-20, -30, 0}, 1.0 / 3.0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    project.layer().text = "Near";
    project.layer().font_size = 20;
    project.comp.width = 100;
    project.comp.height = 50;
    project.layer().frame_margin = 4;
    project.layer().position = c.position;
    TextCache cache;
    const FrameGeometry g = LayerFrameAt(project, cache, 0.0, c.scale, c.scale);
    const Box bounds = LayerBounds(project.layer(), cache);
    const Vec2 aligned = LayerFrameOrigin(project, 0.0);
    EXPECT_EQ(g.reach_x > 0, c.reaches_x);
    EXPECT_EQ(g.reach_y > 0, c.reaches_y);
    // The aligned corner on a whole world pixel; every glyph and its margin inside.
    EXPECT_NEAR(g.origin_x + g.reach_x / c.scale, aligned[0], 1e-9);
    EXPECT_NEAR(g.origin_y + g.reach_y / c.scale, aligned[1], 1e-9);
    EXPECT_LE(g.origin_x, bounds.min_x - 4);
    EXPECT_LE(g.origin_y, bounds.min_y - 4);
    EXPECT_GE(g.origin_x + g.width / c.scale, bounds.max_x + 4 - 1e-9);
    // Reaching no more than a world pixel past what the glyphs need.
    if (c.reaches_x) {
      EXPECT_GT(g.origin_x, bounds.min_x - 4 - 1 / c.scale);
    }
    if (c.reaches_y) {
      EXPECT_GT(g.origin_y, bounds.min_y - 4 - 1 / c.scale);
    }
    EXPECT_GE(g.width, ScaledSide(100, c.scale));
  }
}

} // namespace
} // namespace minihost
