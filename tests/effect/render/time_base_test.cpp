/*
 * Unit tests of the render's time arithmetic: ComputeTimeBase turns frame times, time steps,
 * shutter angle and phase, and a delay in frames into the ticks a render uses; TimeScaleFactor
 * picks how much finer a coarse frame is refined; TruncateTime brings a double time back into the
 * 32-bit range. Each test sets only the TimeBaseInputs fields it needs and checks exact integer
 * results.
 */
#include "render/time_base.h"

#include <gtest/gtest.h>

#include <limits>

namespace ravelline {
namespace {

// Converts to 16.16 fixed point by a truncating cast: 0.5 gives 32768, -0.25 gives -16384.
constexpr PF_Fixed Fraction(double f) { return PF_Fixed(f * 65536.0); }

// With no shutter angle set the span and opening are 0, so base and reference both stay at
// frame_time 10, and a delay of one frame is one tick.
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
  // First row traced: span is 0.5 of 100 ticks, 50; opening is -0.25 of 100, -25; so base is 975
  // and reference 1050.
  const Case cases[] = {
      {0.5, -0.25, 100, 100, 100, 50, -25},   // 180 degrees, -90 degrees
      {0.5, -0.25, 1, 1, 1, 0, 0},            // one tick a frame truncates away: the render refines it first
      {0.5, 0.0, 200, 200, 100, 50, 0},       // layer running at half speed
      {1.0, -0.5, 100, 100, -100, -100, 50},  // reversed layer with positive steps: negative frame ticks
      {0.5, -0.25, -100, -100, 100, 50, -25}, // reversed layer as the host hands it: the shutter of a forward one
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
    // Here the reference is the frame time moved by the shutter span.
    EXPECT_EQ(t.reference, 1000 + c.span);
  }
}

// 16777217 needs 25 bits of mantissa, one more than a float holds, so it rounds to 16777216.
TEST(TimeBaseTest, DelayPassesFrameTicksThroughSinglePrecision) {
  TimeBaseInputs in;
  in.frame_time = 0;
  in.next_frame_time = 16777217; // not representable as a float
  in.time_step = 1;
  in.local_time_step = 1;
  in.delay_frames = 1;
  EXPECT_EQ(ComputeTimeBase(in).delay_ticks, 16777216.0);
}

// The difference, 200 million, must be taken in 64 bits, since the next frame time lies past the
// largest A_long.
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

// With both frame times equal and no time step, a half-frame angle still opens no shutter.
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

// One tick a frame at a factor of 100 becomes 100 ticks a frame; the factor stays 1 when the frame
// is already fine enough, when no time passes, or when the times or scale leave no room inside 32
// bits.
TEST(TimeBaseTest, ACoarseFrameIsRefinedToAFineOneWithinThe32BitRange) {
  constexpr A_u_long kMaxScale = 2147483647;
  struct Case {
    const char* name;
    int64_t frame_ticks;
    A_u_long scale;
    std::initializer_list<int64_t> times;
    A_long factor;
  };
  const Case cases[] = {
      {"today's base", 100, 3000, {1500, 1600}, 1},
      {"NTSC", 1001, 30000, {15015, 16016}, 1},
      {"one tick a frame", 1, 30, {15, 16}, 100},
      {"reversed under a host of positive steps", -1, 30, {15, 14}, 100},
      {"three ticks a frame", 3, 90, {45, 48}, 34},
      {"no time passes", 0, 30, {15, 15}, 1},
      {"frame ticks past 32 bits", int64_t(1) << 40, 30, {15}, 1},
      {"a time near the end of the range", 1, 30, {100'000'000, 100'000'001}, 21},
      {"a time that leaves no room to refine", 1, 30, {-2'000'000'000}, 1},
      {"a scale near the end of the range", 1, 100'000'000, {0}, 21},
      {"the largest scale", 1, kMaxScale, {0}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeScaleFactor(c.frame_ticks, c.scale, c.times), c.factor) << c.name;
  }
}

// Truncation is toward zero, out-of-range values and infinities clamp to the nearest limit, and
// NaN becomes 0.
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
