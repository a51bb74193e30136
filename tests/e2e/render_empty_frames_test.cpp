// Frames without units: text without glyphs, and a layer that is not text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "e2e/render_module_support.h"

namespace ravelline_e2e {
namespace {

// A case: a setup that changes the host's project or parameters before the render, and the one
// colour every output pixel must have.
struct EmptyFrameCase {
  const char* name;
  std::function<void(minihost::Host&)> setup;
  PF_Pixel8 expected; // every output pixel
};

// Every channel zero.
constexpr PF_Pixel8 kTransparent{0, 0, 0, 0};
// What a guide leaves on a frame that otherwise has nothing drawn.
constexpr PF_Pixel8 kGuideGrey{255, 128, 128, 128};

class RenderEmptyFramesTest : public RenderModuleTest, public ::testing::WithParamInterface<EmptyFrameCase> {};

TEST_P(RenderEmptyFramesTest, TheOutputIsTransparentOrTheGuidesGrey) {
  // The setup runs on the fixture's host before the frame is rendered.
  GetParam().setup(host);
  const minihost::FrameResult frame = Render();
  EXPECT_EQ(frame.err, PF_Err_NONE) << frame.return_msg;
  const Pixels pixels = PixelsOf(*frame.layer_output);
  // An empty output would pass the count below with nothing checked.
  ASSERT_FALSE(pixels.empty());
  size_t wrong = 0;
  // Mismatches are counted rather than reported one by one, so a wrong frame gives one failure.
  for (const PF_Pixel8& p : pixels) wrong += !SamePixel(p, GetParam().expected);
  EXPECT_EQ(wrong, 0u) << "of " << pixels.size() << " pixels";
  // Even a frame with no units must give back everything it acquired.
  EXPECT_TRUE(host.accounting().Balanced()) << host.accounting().Summary();
}

void EmptyText(minihost::Host& host) { host.project().layer().text = ""; }
// Text made only of spaces has no glyphs, like empty text.
void Spaces(minihost::Host& host) { host.project().layer().text = "   "; }
// A solid layer is not text, so no units can come from it.
void Solid(minihost::Host& host) { host.project().layer().type = minihost::LayerType::kSolid; }
// An ASSERT in a void helper returns from the helper only; the failure is still recorded against
// the test.
void Guide(minihost::Host& host, PF_ParamIndex index) { ASSERT_EQ(host.SetParam(index, {1}), PF_Err_NONE); }

INSTANTIATE_TEST_SUITE_P(Frames, RenderEmptyFramesTest,
                         ::testing::Values(EmptyFrameCase{"EmptyText", EmptyText, kTransparent},
                                           EmptyFrameCase{"OnlySpaces", Spaces, kTransparent},
                                           EmptyFrameCase{"EmptyTextWithGuide",
                                                          [](minihost::Host& h) {
                                                            EmptyText(h);
                                                            // Empty text still shows the guide.
                                                            Guide(h, kShowGuide);
                                                          },
                                                          kGuideGrey},
                                           EmptyFrameCase{"EmptyTextWithRangeGuide",
                                                          [](minihost::Host& h) {
                                                            EmptyText(h);
                                                            // The range guide alone gives the same grey.
                                                            Guide(h, kShowRangeGuide);
                                                          },
                                                          kGuideGrey},
                                           EmptyFrameCase{"SolidLayer", Solid, kTransparent},
                                           // The render ends at the layer's type, before any backdrop.
                                           EmptyFrameCase{"SolidLayerWithGuide",
                                                          [](minihost::Host& h) {
                                                            // The guide is switched on, yet the solid layer's
                                                            // frame stays transparent.
                                                            Solid(h);
                                                            Guide(h, kShowGuide);
                                                          },
                                                          kTransparent}),
                         [](const ::testing::TestParamInfo<EmptyFrameCase>& info) {
                           // The case's name becomes the test's name suffix.
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace ravelline_e2e
