// The bounds of a layer's frame. A text layer's frame is the composition's,
// wherever the layer stands and however large its text: a layer placed far
// away, or at no finite place, renders with nothing of it drawn. A host with
// a smaller world budget refuses the frames beyond it.
#include <gtest/gtest.h>

#include <limits>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "minihost/render/layer_frame.h"
#include "minihost/render/layer_render.h"

namespace minihost {
namespace {

struct PlaceCase {
  const char* name;
  double position_x;
  double scale;    // the layer's, percent
  double sampling; // the render's downsample factor
  bool shows;      // whether any of the text lies in the frame
};

class LayerFrameBoundsTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(LayerFrameBoundsTest, TextLayerFrameIsTheCompositionsWhereverTheLayerStands) {
  const PlaceCase& c = GetParam();
  Host host; // no module; the layer has no effect
  Project& project = host.project();
  project.comp.width = 100;
  project.comp.height = 50;
  project.comp.background = {0, 0, 90};
  Layer& layer = project.layer();
  layer.effects.clear();
  layer.text = "Far away text that runs on";
  layer.font_size = 20;
  layer.position = Vec3{c.position_x, 40, 0};
  layer.scale = Vec3{c.scale, c.scale, 100};

  const FrameGeometry geometry = LayerFrameAt(project, project.comp, layer, c.sampling, c.sampling);
  EXPECT_TRUE(geometry.in_composition);
  EXPECT_EQ(geometry.width, ScaledSide(100, c.sampling));
  EXPECT_EQ(geometry.height, ScaledSide(50, c.sampling));

  FrameOptions options;
  options.downsample_x = options.downsample_y = PF_RationalScale{1, A_u_long(1 / c.sampling + 0.5)};
  const FrameResult result = RenderFrameAt(host, 0, options);
  ASSERT_NE(result.comp_frame, nullptr);
  EXPECT_EQ(result.comp_frame->width(), geometry.width);
  bool drawn = false;
  for (A_long y = 0; y < result.comp_frame->height(); ++y) {
    const PF_Pixel8* row = PixelRow8(result.comp_frame->View(), y);
    for (A_long x = 0; x < result.comp_frame->width(); ++x) drawn = drawn || row[x].red != 0;
  }
  EXPECT_EQ(drawn, c.shows) << "the text shows only where it stands in the frame";
}

INSTANTIATE_TEST_SUITE_P(
    Places, LayerFrameBoundsTest,
    ::testing::Values(PlaceCase{"Inside", 10, 100, 1, true}, PlaceCase{"InsideDownsampled", 10, 100, 1.0 / 3.0, true},
                      PlaceCase{"LargeAndRunningOff", -30, 800, 1, true}, PlaceCase{"FarLeft", -5e5, 100, 1, false},
                      PlaceCase{"Huge", 6.2854e300, 100, 0.5, false}, PlaceCase{"BeyondAnInt", 5e9, 100, 1, false},
                      PlaceCase{"Infinite", std::numeric_limits<double>::infinity(), 100, 1, false},
                      PlaceCase{"ScaledToNothing", 10, 0, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A host with a smaller world budget refuses the frames beyond it: the
// composition's, which is also the text layer's.
TEST(LayerFrameBoundsTest, FrameBeyondTheHostsBudgetIsRefused) {
  Host host; // no module; the layer has no effect
  host.project().layer().effects.clear();
  host.project().layer().text = "Near";
  host.project().layer().font_size = 20;
  host.project().layer().position = Vec3{200, 40, 0}; // the text runs past the composition's edge
  host.project().comp.width = 100;
  host.project().comp.height = 50;
  host.max_world_pixels = 100 * 50; // room for the composition frame
  EXPECT_NO_THROW(RenderFrameAt(host, 0));
  host.max_world_pixels = 100 * 50 - 1;
  EXPECT_THROW(RenderFrameAt(host, 0), FrameError);
}

} // namespace
} // namespace minihost
