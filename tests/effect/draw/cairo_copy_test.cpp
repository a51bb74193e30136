// Copy of a canvas into host worlds through the host's generic iteration.
#include <gtest/gtest.h>

#include <string>

#include "draw/cairo_canvas.h"
#include "effect/render/host_world.h"
#include "effect/render/padded_world.h"
#include "support/host_fixture.h"

namespace ravelline {
namespace {

using ravelline_test::Channels;
using ravelline_test::ChannelsOf;
using ravelline_test::HostWorld;

class CairoCopyTest : public ravelline_test::EffectHostTest {
 protected:
  PF_InData* in_data() { return &host.in_data(); }
  PF_OutData* out_data() { return &host.out_data(); }
  std::string message() { return host.out_data().return_msg; }
};

// The world starts as colour 10,20,30 at alpha 40, and the canvas draws red at 0.5 alpha over the
// 3 by 2 rectangle from (1,1). Inside, alpha 0.5 times 255 rounds to 128 and the colour comes back
// as full red, so the copy undoes premultiplication. Outside, the canvas is transparent: alpha
// becomes 0 and the world's old colour stays.
TEST_F(CairoCopyTest, DrawingLandsInTheWorldInStraightColour) {
  HostWorld world(host, 6, 4);
  world.Fill(PF_Pixel{10, 20, 30, 40});
  {
    HostSuiteCache suites(in_data()->pica_basicP);
    Cairo canvas(6, 4, in_data(), out_data());
    ASSERT_TRUE(canvas.valid());
    cairo_set_source_rgba(canvas.context(), 1.0, 0.0, 0.0, 0.5);
    cairo_rectangle(canvas.context(), 1, 1, 3, 2);
    cairo_fill(canvas.context());

    EXPECT_EQ(canvas.Copy(&world.world, suites), PF_Err_NONE);
  }
  for (A_long y = 0; y < 4; ++y) {
    for (A_long x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
      const Channels expected = inside ? Channels{128, 255, 0, 0} : Channels{0, 20, 30, 40};
      EXPECT_EQ(ChannelsOf(world.Pixel(x, y)), expected) << x << ", " << y;
    }
  }
  // The whole copy takes the iterate suite version 1 exactly once, not once per row or pixel.
  EXPECT_EQ(host.SuiteAcquisitions(kAEGPIterateSuite, 1), 1);
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

TEST_F(CairoCopyTest, CopiesIntoAWorldSmallerThanTheCanvas) {
  // A 2 by 3 world with spare bytes after each row takes a copy from a 5 by 5 canvas, so the copy
  // must stop at the world's width and height.
  ravelline_test::PaddedWorld world(2, 3);
  HostSuiteCache suites(in_data()->pica_basicP);
  Cairo canvas(5, 5, in_data(), out_data());
  cairo_paint(canvas.context()); // opaque white everywhere
  EXPECT_EQ(canvas.Copy(&world.world, suites), PF_Err_NONE);
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 2; ++x) EXPECT_EQ(ChannelsOf(world.Pixel8(x, y)), (Channels{255, 255, 255, 255}));
    // The first padding byte of every row still reads 0, showing the 5-pixel canvas rows were
    // clipped to the world's 2 pixels.
    EXPECT_EQ(world.Padding(y)[0], 0) << "nothing written past the row";
  }
}

// A world counts as void when its data is null or a dimension is not positive. The message ends
// with the world's width and height as given. The 4 by 4 case with null data shows that dimensions
// alone do not make a world usable.
TEST_F(CairoCopyTest, VoidWorldIsRefused) {
  struct Case {
    bool with_data;
    A_long width, height;
    const char* text;
  };
  ravelline_test::PaddedWorld storage(4, 4);
  for (const Case& c : {Case{false, 0, 0, "Error: Cairo Copy sent void PF_EffectWorld 0, 0"},
                        Case{false, 4, 4, "Error: Cairo Copy sent void PF_EffectWorld 4, 4"},
                        Case{true, 0, 4, "Error: Cairo Copy sent void PF_EffectWorld 0, 4"},
                        Case{true, 4, -1, "Error: Cairo Copy sent void PF_EffectWorld 4, -1"}}) {
    // Each case edits a copy of the padded world's record, so the storage keeps its real data
    // pointer for the cases that need one.
    PF_EffectWorld world = storage.world;
    world.data = c.with_data ? storage.world.data : nullptr;
    world.width = c.width;
    world.height = c.height;
    HostSuiteCache suites(in_data()->pica_basicP);
    Cairo canvas(4, 4, in_data(), out_data());
    EXPECT_EQ(canvas.Copy(&world, suites), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(message(), c.text);
  }
  // No case reaches iteration, so the refusal comes before the iterate suite is acquired.
  EXPECT_EQ(host.SuiteAcquisitions(kAEGPIterateSuite, 1), 0);
}

TEST_F(CairoCopyTest, ContextInErrorIsNotCopied) {
  HostWorld world(host, 3, 3);
  world.Fill(PF_Pixel{1, 2, 3, 4});
  HostSuiteCache suites(in_data()->pica_basicP);
  Cairo canvas(3, 3, in_data(), out_data());
  cairo_paint(canvas.context());
  // With the context in error, Copy refuses before writing. The world pixel read afterwards still
  // holds its fill value.
  cairo_restore(canvas.context()); // a restore without a save puts the context in error
  EXPECT_EQ(canvas.Copy(&world.world, suites), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_NE(canvas.status(), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(message(), "Error: Cairo Copy had error before attemping to perform copy");
  EXPECT_EQ(ChannelsOf(world.Pixel(1, 1)), (Channels{1, 2, 3, 4}));
}

TEST_F(CairoCopyTest, IterationFailureIsTheResult) {
  HostWorld world(host, 3, 3);
  // The fake host makes AEGP_IterateGeneric return 7, and Copy hands that code back unchanged as
  // its own result.
  host.faults().FailCall("AEGP_IterateGeneric", 7);
  HostSuiteCache suites(in_data()->pica_basicP);
  Cairo canvas(3, 3, in_data(), out_data());
  EXPECT_EQ(canvas.Copy(&world.world, suites), 7);
}

// When the iterate suite cannot be acquired, Copy throws the int error code instead of returning
// it.
TEST_F(CairoCopyTest, MissingIterateSuiteThrows516) {
  HostWorld world(host, 3, 3);
  host.faults().MakeSuiteUnavailable(kAEGPIterateSuite, 1);
  HostSuiteCache suites(in_data()->pica_basicP);
  Cairo canvas(3, 3, in_data(), out_data());
  try {
    canvas.Copy(&world.world, suites);
    ADD_FAILURE() << "Copy did not throw";
  } catch (int code) {
    EXPECT_EQ(code, PF_Err_BAD_CALLBACK_PARAM);
  }
}

} // namespace
} // namespace ravelline
