// A render whose effect reference comes back null stops without drawing and
// without asking the host anything of the null reference.
#include <gtest/gtest.h>

#include <algorithm>

#include "minihost/pixels/world_buffer.h"
#include "minihost/render/frame_pipeline.h"
#include "params/param_ids.h"
#include "support/host_fixture.h"

namespace {

using ravelline_test::EffectHostTest;

// Reads each row through PixelRow8 and only the first width pixels, so padding at the end of a row
// never counts.
bool AllTransparent(const minihost::WorldBuffer& world) {
  const PF_EffectWorld view = world.View();
  for (A_long y = 0; y < view.height; ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(view, y);
    for (A_long x = 0; x < view.width; ++x) {
      if (row[x].alpha != 0) return false;
    }
  }
  return true;
}

TEST_F(EffectHostTest, NullEffectReferenceStopsTheRenderWithoutAskingForItsStreams) {
  host.project().layer().text = "Hi";
  // With the guide on, the frame gets no backdrop, so an untouched output is fully transparent.
  host.project().effect().params.at(ravelline::SHOW_GUIDE).value.Set({1}); // no backdrop either
  // The host returns a null handle from this one call, so the render gets no effect reference.
  host.faults().NullHandle("AEGP_GetNewEffectForEffect");
  host.call_log().Enable(true);

  const minihost::FrameResult frame = minihost::RenderFrameAt(host, 0);

  EXPECT_EQ(frame.err, PF_Err_NONE);
  ASSERT_TRUE(frame.layer_output);
  EXPECT_TRUE(AllTransparent(*frame.layer_output));
  const auto calls = host.call_log().Entries();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "AEGP_GetNewEffectForEffect"), calls.end());
  // No stream is requested through the null reference.
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "AEGP_GetNewEffectStreamByIndex"), calls.end());
  // There is no effect to dispose, so no dispose call is made.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "AEGP_DisposeEffect"), 0);
}

} // namespace
