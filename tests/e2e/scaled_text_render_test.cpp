// The effect on a scaled, turned and parented text layer, as the real host
// renders it: the host draws the layer with its transform applied, so the
// effect works in composition pixels. Tracking and the grouping thresholds,
// in the layer's own pixels, follow the layer's scale; blur does not; a large
// title is as sharp as text drawn at that size; a moving title's motion blur
// streaks where the layer stands; and delayed units land where the layer's
// glyphs were at each unit's own time. Every measure is taken on
// the composition frame, as a viewer sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "render_module_support.h"
#include "tools/ravelline_render/scene/effect_values.h"

namespace ravelline_e2e {
namespace {

using minihost::Layer;
using minihost::Vec3;

constexpr PF_Pixel8 kBlack{255, 0, 0, 0};

class ScaledTextRenderTest : public RenderModuleTest {
 protected:
  void SetUp() override {
    RenderModuleTest::SetUp();
    minihost::Composition& comp = host.project().comp;
    comp.width = 800;
    comp.height = 400;
    comp.background = {0, 0, 0};
    Layer& layer = host.project().layer();
    layer.justification = minihost::Justification::kLeft;
    layer.fill_color = {255, 255, 255};
    Set("FILL_COLOR", {255, 255, 255, 255});
    Set("DELAY_FRAMES", {0});
  }

  void Set(const char* identifier, std::vector<double> value) {
    const int index = ravelline_render::DeclaredParamIndex(host.project().effect(), identifier);
    ASSERT_GE(index, 0) << identifier;
    host.project().effect().params[size_t(index)].value.Set(value);
  }

  void Place(const char* text, double font_size, Vec3 position, double scale_percent) {
    Layer& layer = host.project().layer();
    layer.text = text;
    layer.font_size = font_size;
    layer.position = position;
    layer.scale = Vec3{scale_percent, scale_percent, 100};
  }

  // The composition frame at `frame`.
  Pixels Frame(int frame = 0) {
    const minihost::FrameResult result = minihost::RenderFrameAt(host, frame);
    EXPECT_EQ(result.err, PF_Err_NONE) << result.return_msg;
    if (result.comp_frame == nullptr) return {};
    return PixelsOf(*result.comp_frame);
  }

  A_long Width() { return host.project().comp.width; }
};

// The centre of each run of lit columns, weighted by the light in it.
std::vector<double> UnitCentres(const Pixels& pixels, A_long width) {
  std::vector<double> centres;
  const A_long height = A_long(pixels.size()) / width;
  for (const auto& [first, last] : CoveredColumnRuns(pixels, width, kBlack)) {
    double sum = 0, weighted = 0;
    for (A_long x = first; x < last; ++x) {
      for (A_long y = 0; y < height; ++y) {
        const double light = pixels[size_t(y * width + x)].red;
        sum += light;
        weighted += light * (x + 0.5);
      }
    }
    centres.push_back(weighted / sum);
  }
  return centres;
}

// The unit-guide colours that fully cover some pixel, in their order of the
// guide (unit index mod 5).
constexpr PF_Pixel8 kGuideColours[] = {
    {255, 255, 0, 0}, {255, 0, 255, 0}, {255, 0, 0, 255}, {255, 255, 0, 255}, {255, 255, 255, 0}};

std::set<int> GuideColoursShown(const Pixels& pixels) {
  std::set<int> shown;
  for (const PF_Pixel8& p : pixels) {
    for (int i = 0; i < 5; ++i) {
      if (SamePixel(p, kGuideColours[i])) shown.insert(i);
    }
  }
  return shown;
}

// TRACKING is a step in the layer's own pixels: at 200 % the second unit of
// "I I" moves twice as far as at 100 %, once. (A host that scaled the
// effect's output again moved it almost four times as far.)
TEST_F(ScaledTextRenderTest, TrackingAtTwiceTheScaleMovesTwiceAsFar) {
  std::vector<double> added;
  for (const double scale : {100.0, 200.0}) {
    SCOPED_TRACE(testing::Message() << scale << " %");
    Place("I I", 60, Vec3{100, 250, 0}, scale);
    double gap[2] = {};
    for (const int tracking : {0, 1}) {
      Set("TRACKING", {tracking * 400.0});
      const std::vector<double> centres = UnitCentres(Frame(), Width());
      ASSERT_EQ(centres.size(), 2u);
      gap[tracking] = centres[1] - centres[0];
    }
    added.push_back(gap[1] - gap[0]);
  }
  EXPECT_GT(added[0], 4.0) << "the tracking shows at 100 %";
  EXPECT_NEAR(added[1], 2 * added[0], 1.0);
}

// THRESHOLD_X is a distance in the layer's own pixels: words stay words when
// the layer is scaled. The unit guide paints each unit in its own colour.
TEST_F(ScaledTextRenderTest, WordsGroupAlikeAtEveryScale) {
  Set("DELAY_MODE", {2});
  Set("THRESHOLD_X", {16});
  Set("SHOW_GUIDE", {1});
  for (const double scale : {100.0, 200.0, 50.0}) {
    SCOPED_TRACE(testing::Message() << scale << " %");
    Place("ab cd ef", 60, Vec3{40, 250, 0}, scale);
    EXPECT_EQ(GuideColoursShown(Frame()).size(), 3u) << "one unit a word";
  }
}

// BLUR is in composition pixels: the soft edge of a block is as wide on a
// layer at 200 % as at 100 % (measured from a tenth to nine tenths of the
// light, across the block's middle row).
TEST_F(ScaledTextRenderTest, BlurSpreadsAsFarAtEveryScale) {
  Set("BLUR", {10});
  std::vector<int> spreads;
  for (const double scale : {100.0, 200.0}) {
    SCOPED_TRACE(testing::Message() << scale << " %");
    Place("\u2588", 60, Vec3{200, 300, 0}, scale);
    const Pixels pixels = Frame();
    const A_long width = Width(), height = A_long(pixels.size()) / width;
    // The row where the block gives the most light.
    A_long row = 0;
    long best = -1;
    for (A_long y = 0; y < height; ++y) {
      long light = 0;
      for (A_long x = 0; x < width; ++x) light += pixels[size_t(y * width + x)].red;
      if (light > best) std::tie(best, row) = std::tuple(light, y);
    }
    int peak = 0;
    for (A_long x = 0; x < width; ++x) peak = std::max(peak, int(pixels[size_t(row * width + x)].red));
    ASSERT_EQ(peak, 255) << "the block is wider than the blur";
    A_long tenth = -1, nine_tenths = -1;
    for (A_long x = 0; x < width && nine_tenths < 0; ++x) {
      const int light = pixels[size_t(row * width + x)].red;
      if (tenth < 0 && light * 10 >= peak) tenth = x;
      if (light * 10 >= peak * 9) nine_tenths = x;
    }
    spreads.push_back(nine_tenths - tenth);
  }
  EXPECT_GE(spreads[0], 5) << "the blur shows";
  EXPECT_NEAR(spreads[1], spreads[0], 1);
}

// A title at 800 % is drawn at its size: its edges are as sharp as those of
// text eight times the font size at 100 %, with about as many partly covered
// pixels, not eight times as many soft ones.
TEST_F(ScaledTextRenderTest, ATitleAtEightTimesItsSizeIsAsSharpAsTextOfThatSize) {
  const auto soft_pixels = [](const Pixels& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](const PF_Pixel8& p) { return p.red > 0 && p.red < 255; });
  };
  Place("Hg", 320, Vec3{100, 300, 0}, 100);
  const long drawn = long(soft_pixels(Frame()));
  Place("Hg", 40, Vec3{100, 300, 0}, 800);
  const long scaled = long(soft_pixels(Frame()));
  ASSERT_GT(drawn, 500);
  EXPECT_NEAR(double(scaled) / double(drawn), 1.0, 0.1) << scaled << " against " << drawn;
}

// Under motion blur the effect reads the outlines a shutter's length after
// the frame's time; they come where the layer stands then, so a title moving
// 600 pixels a second streaks about where the layer's own glyphs stand at
// the frame's time (a 180 degree shutter opening a quarter frame before it),
// not half a frame's move (10 pixels) behind.
TEST_F(ScaledTextRenderTest, AMovingTitlesMotionBlurIsCentredWhereItStands) {
  const auto centre = [](const Pixels& pixels, A_long width) {
    double sum = 0, weighted = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      sum += pixels[i].red;
      weighted += pixels[i].red * (double(i % size_t(width)) + 0.5);
    }
    return weighted / sum;
  };
  host.project().comp.motion_blur = true;
  Layer& layer = host.project().layer();
  layer.motion_blur = true;
  Place("I", 60, Vec3{100, 250, 0}, 100);
  layer.position.keyframes = {{0.0, Vec3{100, 250, 0}}, {1.0, Vec3{700, 250, 0}}};
  const double streak = centre(Frame(15), Width());
  layer.effects.clear();
  host.project().comp.motion_blur = false;
  const double glyphs = centre(Frame(15), Width());
  EXPECT_NEAR(streak, glyphs, 0.5);
}

// At 250 %, turned by 30 degrees and carried by a moving parent, each unit
// delayed by three frames lies on the layer's own glyphs as the layer stood
// at that unit's time: the unit guide's fully painted pixels of unit p are
// lit in the frame of the layer alone (no effect), p x 3 frames earlier.
TEST_F(ScaledTextRenderTest, DelayedUnitsOfATurnedScaledParentedTitleLieOnItsGlyphs) {
  constexpr int kFrame = 20;
  constexpr int kDelay = 3;
  minihost::Composition& comp = host.project().comp;
  comp.height = 500;
  Layer rig;
  rig.name = "rig";
  rig.type = minihost::LayerType::kNull;
  rig.position.keyframes = {{0.0, Vec3{100, 100, 0}}, {1.0, Vec3{400, 160, 0}}};
  comp.layers.push_back(rig);
  Layer& layer = host.project().layer();
  layer.parent = "rig";
  layer.rotation = 30;
  Place("HIT", 40, Vec3{20, 120, 0}, 250);
  Set("DELAY_FRAMES", {kDelay});
  Set("SHOW_GUIDE", {1});
  const Pixels guides = Frame(kFrame);

  host.project().layer().effects.clear();
  int units = 0;
  for (int p = 0; p < 5; ++p) {
    SCOPED_TRACE(testing::Message() << "unit " << p);
    const Pixels glyphs = Frame(kFrame - kDelay * p);
    long painted = 0, off_the_glyphs = 0;
    for (size_t i = 0; i < guides.size(); ++i) {
      if (!SamePixel(guides[i], kGuideColours[p])) continue;
      ++painted;
      off_the_glyphs += glyphs[i].red == 0;
    }
    if (painted == 0) continue;
    ++units;
    EXPECT_GT(painted, 200);
    EXPECT_LE(off_the_glyphs, painted / 100) << off_the_glyphs << " of " << painted << " off the glyphs";
  }
  EXPECT_GE(units, 2);
}

} // namespace
} // namespace ravelline_e2e
