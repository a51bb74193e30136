/*
 * Tests ReadRenderSettings, which builds a RenderSettings record from the effect's parameter array
 * and the host's in_data. Distances in pixels (the thresholds, stroke width and tracking) are
 * scaled by the downsample factors, so they hold in render pixels. The seed is truncated,
 * checkboxes read only their low byte, and turning on either guide switches the stroke off. The
 * fixture writes values straight into parameter definitions and reads them back through the same
 * pointer array a render gets.
 */
#include "render/render_settings.h"

#include <gtest/gtest.h>

#include <array>

#include "params/param_ids.h"

namespace ravelline {
namespace {

// A parameter array with the values a render reads, and records that hold them.
class RenderSettingsTest : public ::testing::Test {
 protected:
  // Each pointer addresses its own definition, so edits made by the helpers below are what Read
  // sees. A downsample of 1/1 means no scaling unless a test sets it.
  RenderSettingsTest() {
    for (int i = 0; i < PARAM_COUNT; ++i) pointers_[i] = &defs_[i];
    in_data_.downsample_x = PF_RationalScale{1, 1};
    in_data_.downsample_y = PF_RationalScale{1, 1};
  }

  void Slider(ParamIndex index, double value) { defs_[index].u.fs_d.value = value; }
  void Popup(ParamIndex index, A_long value) { defs_[index].u.pd.value = value; }
  void Checkbox(ParamIndex index, A_long value) { defs_[index].u.bd.value = value; }
  RenderSettings Read() { return ReadRenderSettings(pointers_.data(), &in_data_); }

  // Value-initialised, so every parameter a test does not set reads as zero.
  std::array<PF_ParamDef, PARAM_COUNT> defs_{};
  std::array<PF_ParamDef*, PARAM_COUNT> pointers_{};
  PF_InData in_data_{};
};

TEST_F(RenderSettingsTest, ReadsEveryFieldFromItsParameter) {
  Slider(DELAY_FRAMES, 2.5);
  Popup(ORDER_MODIFIER, 3);
  Popup(DELAY_MODE, 2);
  Slider(THRESHOLD_X, 10);
  Slider(THRESHOLD_Y, -4);
  Slider(RANGE_START, 12.5);
  Slider(RANGE_END, 87.5);
  defs_[FILL_COLOR].u.cd.value = PF_Pixel{200, 10, 20, 30};
  Checkbox(AUTO_DETECT_FILL, 1);
  Slider(STROKE_WIDTH, 3);
  Checkbox(STROKE_SEPARATE, 1);
  Checkbox(HUE_ENABLE, 1);
  Slider(RANDOM_SEED, 999.9);
  Popup(TRACKING_ALIGN, 3);
  Popup(FILL_RULE, 2);
  // With x halved and y quartered, threshold_x 10 becomes 5, threshold_y -4 becomes -1, and stroke
  // width 3 becomes 1.5 on the x factor.
  in_data_.downsample_x = PF_RationalScale{1, 2};
  in_data_.downsample_y = PF_RationalScale{1, 4};

  const RenderSettings s = Read();
  EXPECT_EQ(s.delay_frames, 2.5);
  EXPECT_EQ(s.order_modifier, 3);
  EXPECT_EQ(s.delay_mode, 2);
  EXPECT_EQ(s.threshold_x, 5.0);
  EXPECT_EQ(s.threshold_y, -1.0);
  EXPECT_EQ(s.range_start, 12.5);
  EXPECT_EQ(s.range_end, 87.5);
  EXPECT_EQ(s.fill_color.alpha, 200);
  EXPECT_EQ(s.fill_color.red, 10);
  EXPECT_EQ(s.fill_color.green, 20);
  EXPECT_EQ(s.fill_color.blue, 30);
  EXPECT_TRUE(s.auto_detect_fill);
  EXPECT_EQ(s.stroke_width, 1.5);
  EXPECT_TRUE(s.stroke_separate);
  EXPECT_TRUE(s.hue_enable);
  EXPECT_EQ(s.random_seed, 999); // truncated, not rounded
  EXPECT_EQ(s.tracking_align, 3);
  EXPECT_EQ(s.fill_rule, 2);
  EXPECT_FALSE(s.show_guide);
  EXPECT_FALSE(s.show_range_guide);
}

TEST_F(RenderSettingsTest, TrackingIsInRenderPixels) {
  Slider(TRACKING, 100);
  // Tracking 100 gives this value at full resolution. It is halved at a downsample of 1/2 and
  // keeps its sign when negative.
  EXPECT_DOUBLE_EQ(Read().tracking, 3.900000000156);
  in_data_.downsample_x = PF_RationalScale{1, 2};
  EXPECT_DOUBLE_EQ(Read().tracking, 3.900000000156 / 2);
  Slider(TRACKING, -100);
  EXPECT_DOUBLE_EQ(Read().tracking, -3.900000000156 / 2);
}

// 0x100 has a low byte of 0 and reads false; 0x101 has a low byte of 1 and reads true.
TEST_F(RenderSettingsTest, CheckboxesReadOnlyTheLowByte) {
  Checkbox(HUE_ENABLE, 0x100);
  Checkbox(SHOW_GUIDE, 0x101);
  const RenderSettings s = Read();
  EXPECT_FALSE(s.hue_enable);
  EXPECT_TRUE(s.show_guide);
}

TEST_F(RenderSettingsTest, AGuideTurnsTheStrokeOff) {
  struct Case {
    bool show_guide, show_range_guide;
  };
  // Either guide on its own, or both, zeroes the stroke width and clears the separate stroke, even
  // though the parameters ask for width 4 and a separate stroke.
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    Slider(STROKE_WIDTH, 4);
    Checkbox(STROKE_SEPARATE, 1);
    Checkbox(SHOW_GUIDE, c.show_guide);
    Checkbox(SHOW_RANGE_GUIDE, c.show_range_guide);
    const RenderSettings s = Read();
    EXPECT_EQ(s.stroke_width, 0.0) << c.show_guide << c.show_range_guide;
    EXPECT_FALSE(s.stroke_separate) << c.show_guide << c.show_range_guide;
    EXPECT_TRUE(GuideShown(s));
  }
}

} // namespace
} // namespace ravelline
