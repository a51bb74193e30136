// A rotated title grouped into words: the effect groups the upright boxes of
// the outlines the host hands it, so examples/rotated_words.json puts the
// effect on the upright text inside a precomposition and rotates the
// precomposition. Early in its animation the first word shows while the
// second, delayed, has not begun: nothing is drawn right of the centre.
#include <gtest/gtest.h>

#include "cli_tool_runner.h"
#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/output/png_output.h"

namespace {

using ravelline_test::FrameName;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;

TEST(RotatedWordsTest, TheExampleDelaysEachWordWhole) {
  ScratchDir scratch;
  const auto run = RunTool({ravelline_test::Example("rotated_words.json"), "-o", (scratch / "out").string(),
                            "--downsample", "2", "--frames", "7", "--video", "none", "--quiet"},
                           scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto frame = ravelline_render::ReadPng(scratch / "out" / FrameName(7));
  ASSERT_TRUE(frame);
  const PF_Pixel8 background{255, 0x14, 0x21, 0x3d};
  size_t left = 0, right = 0;
  for (A_long y = 0; y < frame->height(); ++y) {
    const PF_Pixel8* row = minihost::PixelRow8(frame->View(), y);
    for (A_long x = 0; x < frame->width(); ++x) {
      const bool drawn =
          row[x].red != background.red || row[x].green != background.green || row[x].blue != background.blue;
      (x < frame->width() / 2 ? left : right) += drawn;
    }
  }
  EXPECT_GT(left, 1000u) << "the first word, \"Rotated\", shows";
  EXPECT_EQ(right, 0u) << "the second, \"Reykjavík\", has not begun";
}

} // namespace
