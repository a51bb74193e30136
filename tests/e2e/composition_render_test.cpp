// Compositions of several layers through the real module: each instance
// renders as it does alone, a UI command reaches only its own instance,
// parents move their children at every time the effect asks, and a
// precomposition renders in its own time base.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/frame_pipeline.h"
#include "minihost/render/host_frame.h"
#include "minihost/streams/layer_transform.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/scene/effect_values.h"

namespace {

using minihost::Composition;
using minihost::EffectInstance;
using minihost::Host;
using minihost::Layer;
using minihost::LayerType;
using minihost::Vec3;

struct TextSpec {
  std::string name;
  std::string text;
  Vec3 position;
  double delay_frames;
  double opacity;
};

Layer TextLayer(const TextSpec& spec) {
  Layer layer;
  layer.name = spec.name;
  layer.text = spec.text;
  layer.font_size = 40;
  layer.position = spec.position;
  // Moving, so delayed units land away from the text.
  layer.position.keyframes = {{0.0, spec.position}, {1.0, Vec3{spec.position[0] + 120, spec.position[1], 0}}};
  layer.effects.emplace_back();
  return layer;
}

void SetValue(EffectInstance& effect, const char* identifier, double value) {
  const int index = ravelline_render::DeclaredParamIndex(effect, identifier);
  ASSERT_GE(index, 0) << identifier;
  effect.params[size_t(index)].value.Set({value});
}

// Declares the parameters of every instance of the main composition, each
// standing on its own instance, and gives each its spec's values.
void SetUpInstances(Host& host, const std::vector<TextSpec>& specs) {
  for (size_t i = 0; i < specs.size(); ++i) {
    Layer& layer = host.project().comp.layers[i];
    EffectInstance& effect = layer.effects.front();
    minihost::TargetScope scope(host, minihost::TargetOf(host, &effect, A_Time{0, 3000}));
    ASSERT_EQ(host.DeclareParams(), PF_Err_NONE);
    SetValue(effect, "DELAY_FRAMES", specs[i].delay_frames);
    SetValue(effect, "OPACITY", specs[i].opacity);
    SetValue(effect, "IS_INIT", 1);
  }
}

std::unique_ptr<Host> CompositionHost(const std::vector<TextSpec>& specs) {
  auto host = std::make_unique<Host>();
  ravelline_render::LoadEffectModule(*host, RAVELLINE_MODULE_PATH);
  EXPECT_EQ(host->GlobalSetup(), PF_Err_NONE);
  Composition& comp = host->project().comp;
  comp.width = 480;
  comp.height = 320;
  comp.transparent = true;
  comp.layers.clear();
  for (const TextSpec& spec : specs) comp.layers.push_back(TextLayer(spec));
  SetUpInstances(*host, specs);
  return host;
}

bool SameBytes(const minihost::WorldBuffer& a, const minihost::WorldBuffer& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (A_long y = 0; y < a.height(); ++y) {
    if (std::memcmp(minihost::PixelRow8(a.View(), y), minihost::PixelRow8(b.View(), y),
                    size_t(a.width()) * sizeof(PF_Pixel8)) != 0) {
      return false;
    }
  }
  return true;
}

const TextSpec kTitle{"title", "TITLE", Vec3{60, 120, 0}, 3.0, 80.0};
const TextSpec kSubtitle{"subtitle", "small words", Vec3{60, 260, 0}, 1.0, 40.0};
constexpr int kFrame = 12;

TEST(CompositionRenderTest, TwoInstancesRenderAsEachDoesAlone) {
  const auto both = CompositionHost({kTitle, kSubtitle});
  for (const TextSpec& spec : {kTitle, kSubtitle}) {
    SCOPED_TRACE(spec.name);
    const auto alone = CompositionHost({spec});
    const minihost::FrameResult own = minihost::RenderFrameAt(*alone, kFrame);
    const Layer* layer = both->project().comp.FindLayer(spec.name);
    const minihost::FrameResult shared = minihost::RenderFrameAt(*both, kFrame, {}, layer);
    ASSERT_EQ(own.err, PF_Err_NONE) << own.return_msg;
    ASSERT_EQ(shared.err, PF_Err_NONE) << shared.return_msg;
    EXPECT_TRUE(SameBytes(*own.layer_output, *shared.layer_output));
    EXPECT_TRUE(alone->accounting().Balanced()) << alone->accounting().Summary();
  }
  EXPECT_TRUE(both->accounting().Balanced()) << both->accounting().Summary();
}

TEST(CompositionRenderTest, AUiUpdateReachesOnlyItsOwnInstance) {
  // The updated instance is the second layer's, so an update that reached the
  // project's first instance instead would show.
  const auto host = CompositionHost({kSubtitle, kTitle});
  EffectInstance& title = host->project().comp.layers[1].effects.front();
  EffectInstance& subtitle = host->project().comp.layers[0].effects.front();
  const int is_init = ravelline_render::DeclaredParamIndex(title, "IS_INIT");
  const int fill = ravelline_render::DeclaredParamIndex(title, "FILL_COLOR");
  title.params[size_t(is_init)].value.Set({0});
  subtitle.params[size_t(is_init)].value.Set({0});
  host->project().comp.layers[1].fill_color = {10, 200, 30};
  const std::vector<double> subtitle_fill = subtitle.params[size_t(fill)].value.constant;
  // The title's instance hides and disables controls on its update; give the
  // other instance a state of its own that must survive it.
  for (minihost::EffectParam& param : subtitle.params) {
    param.hidden = !param.hidden;
    param.ui_flags ^= PF_PUI_DISABLED;
  }
  std::vector<std::pair<bool, PF_ParamUIFlags>> subtitle_ui;
  for (const minihost::EffectParam& param : subtitle.params) subtitle_ui.emplace_back(param.hidden, param.ui_flags);
  {
    minihost::TargetScope scope(*host, minihost::TargetOf(*host, &title, A_Time{0, 3000}));
    ASSERT_EQ(host->UpdateParamsUI(), PF_Err_NONE) << host->ReturnMessage();
  }
  // The first update of the title's instance latched it and took its layer's colour...
  EXPECT_EQ(title.params[size_t(is_init)].value.constant, std::vector<double>{1});
  const std::vector<double>& title_fill = title.params[size_t(fill)].value.constant;
  EXPECT_EQ(std::vector<double>(title_fill.begin() + 1, title_fill.end()), (std::vector<double>{10, 200, 30}));
  // ...and left the other instance as it was.
  EXPECT_EQ(subtitle.params[size_t(is_init)].value.constant, std::vector<double>{0});
  EXPECT_EQ(subtitle.params[size_t(fill)].value.constant, subtitle_fill);
  for (size_t i = 0; i < subtitle.params.size(); ++i) {
    EXPECT_EQ(subtitle.params[i].hidden, subtitle_ui[i].first) << i;
    EXPECT_EQ(subtitle.params[i].ui_flags, subtitle_ui[i].second) << i;
  }
  EXPECT_TRUE(host->accounting().Balanced()) << host->accounting().Summary();
}

// A child that stands still under a moving null sees, at every time the effect
// samples, the matrix of a layer that moves as the two together: its delayed
// units land where parent and child put them then.
TEST(CompositionRenderTest, AParentMovesItsChildAtEveryDelayedTime) {
  TextSpec child = kTitle;
  const auto parented = CompositionHost({child});
  Composition& comp = parented->project().comp;
  Layer null_layer;
  null_layer.name = "mover";
  null_layer.type = LayerType::kNull;
  null_layer.anchor_point = Vec3{5, 5, 0};
  null_layer.position.keyframes = {{0.0, Vec3{5, 5, 0}}, {1.0, Vec3{85, 45, 0}}};
  comp.layers.push_back(null_layer);
  Layer& title = comp.layers.front();
  title.parent = "mover";
  title.position = child.position; // stands still: only the parent moves

  const auto moving = CompositionHost({child});
  moving->project().comp.layers.front().position.keyframes = {
      {0.0, child.position}, {1.0, Vec3{child.position[0] + 80, child.position[1] + 40, 0}}};

  for (const double t : {0.0, 0.25, 0.4}) {
    const A_Matrix4 a = minihost::LayerToCompMatrixAt(comp, comp.layers.front(), t);
    const A_Matrix4 b = minihost::LayerToCompMatrixAt(moving->project().comp, moving->project().comp.layers.front(), t);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.mat[r][c], b.mat[r][c], 1e-9) << "t " << t;
    }
  }
  const minihost::FrameResult with_parent = minihost::RenderFrameAt(*parented, kFrame);
  const minihost::FrameResult own_motion = minihost::RenderFrameAt(*moving, kFrame);
  ASSERT_EQ(with_parent.err, PF_Err_NONE) << with_parent.return_msg;
  ASSERT_EQ(own_motion.err, PF_Err_NONE) << own_motion.return_msg;
  EXPECT_TRUE(SameBytes(*with_parent.layer_output, *own_motion.layer_output));
  EXPECT_TRUE(SameBytes(*with_parent.comp_frame, *own_motion.comp_frame));
}

// A rotated, shrinking title that stands above the composition's top keeps
// every glyph: rendered 60 pixels lower, the frame is the same picture moved
// down by 60 rows. A frame that cut the glyphs above the layer's
// composition-aligned corner, or units scaled about a point that did not move
// with the frame's reach, would break the match.
TEST(CompositionRenderTest, ATitleAboveTheCompositionKeepsEveryGlyph) {
  constexpr int kShift = 60;
  std::vector<std::unique_ptr<Host>> hosts;
  for (const double y : {8.0, 8.0 + kShift}) {
    TextSpec spec{"title", "HHHHHH", Vec3{120, y, 0}, 2.0, 100.0};
    hosts.push_back(CompositionHost({spec}));
    Composition& comp = hosts.back()->project().comp;
    comp.width = 240;
    comp.height = 140;
    Layer& layer = comp.layers.front();
    layer.rotation = 25.0;
    layer.scale.keyframes = {{0.0, Vec3{150, 150, 100}}, {1.0, Vec3{100, 100, 100}}};
  }
  const minihost::FrameResult high = minihost::RenderFrameAt(*hosts[0], kFrame);
  const minihost::FrameResult low = minihost::RenderFrameAt(*hosts[1], kFrame);
  ASSERT_EQ(high.err, PF_Err_NONE) << high.return_msg;
  ASSERT_EQ(low.err, PF_Err_NONE) << low.return_msg;
  EXPECT_GT(high.geometry.reach_y, 0); // the glyphs stand above the aligned corner
  long drawn = 0;
  for (A_long y = kShift; y < low.comp_frame->height(); ++y) {
    const PF_Pixel8* a = minihost::PixelRow8(high.comp_frame->View(), y - kShift);
    const PF_Pixel8* b = minihost::PixelRow8(low.comp_frame->View(), y);
    for (A_long x = 0; x < low.comp_frame->width(); ++x) {
      ASSERT_EQ(std::memcmp(&a[x], &b[x], sizeof(PF_Pixel8)), 0) << "at " << x << ", " << y;
      drawn += b[x].alpha > 0 ? 1 : 0;
    }
  }
  EXPECT_GT(drawn, 0);
}

// A 24 fps precomposition inside a 30 fps composition shows, at outer frame
// n, its own content at n / 30 seconds.
TEST(CompositionRenderTest, APrecompositionRendersInItsOwnTimeBase) {
  Host host;
  Composition& outer = host.project().comp;
  outer.width = 200;
  outer.height = 60;
  outer.frame_rate = 30;
  outer.background = {0, 0, 0};
  Composition inner;
  inner.width = 200;
  inner.height = 60;
  inner.frame_rate = 24;
  inner.transparent = true;
  Layer solid;
  solid.name = "bar";
  solid.type = LayerType::kSolid;
  solid.solid_width = 10;
  solid.solid_height = 60;
  solid.solid_color = {255, 255, 255};
  solid.anchor_point = Vec3{0, 0, 0};
  solid.position.keyframes = {{0.0, Vec3{0, 0, 0}}, {1.0, Vec3{180, 0, 0}}};
  inner.layers.push_back(solid);
  host.project().compositions["inner"] = inner;
  Layer precomp;
  precomp.name = "nested";
  precomp.type = LayerType::kPrecomp;
  precomp.composition = "inner";
  precomp.anchor_point = Vec3{0, 0, 0};
  precomp.position = Vec3{0, 0, 0};
  outer.layers.assign(1, precomp);

  struct Case {
    int frame;
    int bar_left; // 180 px a second
  };
  for (const Case c : {Case{0, 0}, Case{5, 30}, Case{15, 90}, Case{21, 126}}) {
    SCOPED_TRACE(c.frame);
    const minihost::FrameResult result = minihost::RenderFrameAt(host, c.frame);
    const PF_Pixel8* row = minihost::PixelRow8(result.comp_frame->View(), 30);
    EXPECT_EQ(row[c.bar_left].red, 255);
    EXPECT_EQ(row[c.bar_left + 9].red, 255);
    if (c.bar_left > 0) {
      EXPECT_EQ(row[c.bar_left - 1].red, 0);
    }
    EXPECT_EQ(row[c.bar_left + 10].red, 0);
  }
}

} // namespace
