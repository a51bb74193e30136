#include "render/time_base.h"

#include <gtest/gtest.h>

#include <limits>

namespace ravelline {
namespace {

constexpr PF_Fixed Fraction(double f) { return PF_Fixed(f * 65536.0); }

TEST(TimeBaseTest, OneTickPerFrameWithoutShutterPutsEverythingAtTheFrame) {
  TimeBaseInputs in;
  in.frame_time = 10;
  in.next_frame_time = 11;
  in.local_time_step = 1;
  in.time_step = 1;
  in.delay_frames = 1;
  const RenderTimeBase t = ComputeTimeBase(in);
  EXPECT_EQ(t.frame_ticks, 1);
  EXPECT_EQ(t.shutter_span, 0);
  EXPECT_EQ(t.shutter_open, 0);
  EXPECT_EQ(t.base, 10);
  EXPECT_EQ(t.reference, 10);
  EXPECT_EQ(t.delay_ticks, 1.0);
}

TEST(TimeBaseTest, ShutterIsAFractionOfTheFrameInCompositionUnits) {
  struct Case {
    double angle, phase;
    A_long local_step, step, frame_ticks;
    A_long span, open;
  };
  const Case cases[] = {
      {0.5, -0.25, 100, 100, 100, 50, -25},  // 180 degrees, -90 degrees
      {0.5, -0.25, 1, 1, 1, 0, 0},           // one tick a frame: the shutter truncates away
      {0.5, 0.0, 200, 200, 100, 50, 0},      // layer running at half speed
      {1.0, -0.5, 100, 100, -100, -100, 50}, // reversed layer: negative frame ticks
  };
  for (const Case& c : cases) {
    TimeBaseInputs in;
    in.frame_time = 1000;
    in.next_frame_time = 1000 + c.frame_ticks;
    in.shutter_angle = Fraction(c.angle);
    in.shutter_phase = Fraction(c.phase);
    in.local_time_step = c.local_step;
    in.time_step = c.step;
    const RenderTimeBase t = ComputeTimeBase(in);
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " phase " << c.phase << " ticks " << c.frame_ticks);
    EXPECT_EQ(t.shutter_span, c.span);
    EXPECT_EQ(t.shutter_open, c.open);
    EXPECT_EQ(t.base, 1000 + c.open);
    EXPECT_EQ(t.reference, 1000 + c.span);
  }
}

TEST(TimeBaseTest, DelayPassesFrameTicksThroughSinglePrecision) {
  TimeBaseInputs in;
  in.frame_time = 0;
  in.next_frame_time = 16777217; // not representable as a float
  in.time_step = 1;
  in.local_time_step = 1;
  in.delay_frames = 1;
  EXPECT_EQ(ComputeTimeBase(in).delay_ticks, 16777216.0);
}

TEST(TimeBaseTest, FrameTicksAreTheExactDifferenceNearTheEndOfTheTimeRange) {
  TimeBaseInputs in;
  in.frame_time = 2'000'000'000;
  in.next_frame_time = int64_t(2'000'000'000) + 200'000'000; // past the 32-bit range
  in.time_step = 1;
  in.local_time_step = 1;
  const RenderTimeBase t = ComputeTimeBase(in);
  EXPECT_EQ(t.frame_ticks, 200'000'000);
  EXPECT_EQ(t.base, 2'000'000'000);
}

TEST(TimeBaseTest, ZeroTimeStepLeavesTheShutterClosed) {
  TimeBaseInputs in;
  in.frame_time = 5;
  in.next_frame_time = 5;
  in.shutter_angle = Fraction(0.5);
  in.local_time_step = 100;
  const RenderTimeBase t = ComputeTimeBase(in);
  EXPECT_EQ(t.shutter_span, 0);
  EXPECT_EQ(t.base, 5);
}

TEST(TimeBaseTest, TruncationSaturatesAtThe32BitLimits) {
  constexpr A_long kMax = std::numeric_limits<A_long>::max();
  constexpr A_long kMin = std::numeric_limits<A_long>::min();
  EXPECT_EQ(TruncateTime(2.9), 2);
  EXPECT_EQ(TruncateTime(-2.9), -2);
  EXPECT_EQ(TruncateTime(1e300), kMax);
  EXPECT_EQ(TruncateTime(-1e300), kMin);
  EXPECT_EQ(TruncateTime(double(kMax) + 1.0), kMax);
  EXPECT_EQ(TruncateTime(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(TruncateTime(std::numeric_limits<double>::infinity()), kMax);
}

} // namespace
} // namespace ravelline
