// The built module renders through the stand-in host's frame pipeline.
#include <gtest/gtest.h>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"

namespace {

// Counts the pixels with any coverage (alpha above zero), walking the view row by row through
// PixelRow8.
long CoveredPixels(const minihost::WorldBuffer& world) {
  long covered = 0;
  const PF_EffectWorld view = world.View();
  for (A_long y = 0; y < view.height; ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(view, y);
    for (A_long x = 0; x < view.width; ++x) covered += row[x].alpha > 0;
  }
  return covered;
}

// Loads the built module, runs its global and parameter setup, renders frame 10 and expects more
// than 500 covered pixels and a balanced host accounting afterwards.
TEST(RenderSmokeTest, TextLayerRendersVisibleUnits) {
  minihost::Host host;
  host.LoadModule(RAVELLINE_MODULE_PATH);
  ASSERT_EQ(host.GlobalSetup(), PF_Err_NONE);
  ASSERT_EQ(host.ParamsSetup(), PF_Err_NONE);
  host.project().layer().text = "Hi there";
  minihost::FrameResult frame = minihost::RenderFrameAt(host, 10);
  ASSERT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  ASSERT_TRUE(frame.layer_output);
  EXPECT_GT(CoveredPixels(*frame.layer_output), 500);
  EXPECT_TRUE(host.accounting().Balanced());
}

} // namespace
