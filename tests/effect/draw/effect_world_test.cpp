/*
 * Exercises PE_EffectWorld against the fake host, whose call log counts PF_NewWorld and
 * PF_DisposeWorld and whose accounting counts worlds and suites not yet given back. A world is
 * built from the in/out records, Init allocates pixels through the world suite and GetWorld hands
 * them out; destruction disposes the world and releases the suite. Failures surface three ways: an
 * error code from Init, a false success() with text in return_msg, or a thrown int when the suite
 * cannot be had.
 */
#include "draw/effect_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/host_fixture.h"

namespace ravelline {
namespace {

class EffectWorldTest : public ravelline_test::EffectHostTest {
 protected:
  void SetUp() override {
    EffectHostTest::SetUp();
    // The call log is off unless enabled, and the PF_NewWorld and PF_DisposeWorld counts below
    // depend on it.
    host.call_log().Enable(true);
  }
  PF_InData* in_data() { return &host.in_data(); }
  PF_OutData* out_data() { return &host.out_data(); }
  std::string message() { return host.out_data().return_msg; }
  // Counts worlds the host has handed out that have not yet been disposed.
  long WorldsOutstanding() { return host.accounting().Outstanding("pf_world"); }
};

// Init with no format gives ARGB32. The world's single pixel reads all zero, and exactly one world
// is allocated and then disposed when the object leaves scope.
TEST_F(EffectWorldTest, OnePixelWorldIsAllocatedClearedAndGivenBackOnce) {
  {
    PE_EffectWorld world(in_data(), out_data());
    ASSERT_EQ(world.Init(1, 1), PF_Err_NONE);
    EXPECT_TRUE(world.success());
    EXPECT_EQ(world.err(), PF_Err_NONE);
    EXPECT_EQ(world.pixel_format(), PF_PixelFormat_ARGB32);
    PF_EffectWorld* pixels = world.GetWorld();
    ASSERT_NE(pixels->data, nullptr);
    EXPECT_EQ(pixels->width, 1);
    EXPECT_EQ(pixels->height, 1);
    // One 8-bit pixel is 4 bytes, so a row longer than 4 shows the host pads rows; the row length
    // must not be taken as width times 4.
    EXPECT_GT(pixels->rowbytes, 4);
    const PF_Pixel pixel = *pixels->data;
    // OR-ing the four channels gives 0 only if each one is 0.
    EXPECT_EQ(pixel.alpha | pixel.red | pixel.green | pixel.blue, 0);
    EXPECT_EQ(WorldsOutstanding(), 1);
    EXPECT_STREQ(out_data()->return_msg, ""); // no warning for an allocated world
  }
  EXPECT_EQ(WorldsOutstanding(), 0);
  EXPECT_EQ(host.call_log().Count("PF_NewWorld"), 1);
  EXPECT_EQ(host.call_log().Count("PF_DisposeWorld"), 1);
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

TEST_F(EffectWorldTest, FloatWorldIsAllocatedOnRequest) {
  PE_EffectWorld world(in_data(), out_data());
  ASSERT_EQ(world.Init(3, 2, PF_PixelFormat_ARGB128), PF_Err_NONE);
  ASSERT_TRUE(world.success());
  EXPECT_GE(world.GetWorld()->rowbytes, 3 * A_long(sizeof(PF_PixelFloat)));
}

// Non-positive width or height makes Init return PF_Err_NONE yet leave success() false, writing
// the dimensions straight after the text with no space, e.g. "dimensions-5 3". Calling GetWorld
// then overwrites the message with a warning and returns a zeroed world.
TEST_F(EffectWorldTest, IllegalDimensionsAllocateNothingAndWarnOnUse) {
  struct Case {
    A_long width, height;
    const char* text;
  };
  for (const Case& c : {Case{-5, 3, "PE_EffectWorld passed illegal or no dimensions-5 3"},
                        Case{0, 10, "PE_EffectWorld passed illegal or no dimensions0 10"},
                        Case{7, 0, "PE_EffectWorld passed illegal or no dimensions7 0"}}) {
    PE_EffectWorld world(in_data(), out_data());
    // The acquisition count is taken before Init, so any suite taken for an impossible world would
    // show as a difference.
    const long acquisitions = host.SuiteAcquisitions(kPFWorldSuite, 2);
    EXPECT_EQ(world.Init(c.width, c.height), PF_Err_NONE);
    EXPECT_FALSE(world.success());
    EXPECT_EQ(message(), c.text);
    EXPECT_EQ(host.SuiteAcquisitions(kPFWorldSuite, 2), acquisitions) << "no suite for a world that cannot exist";

    const PF_EffectWorld* pixels = world.GetWorld();
    EXPECT_EQ(message(), "Warning: PE_EffectWorld called GetWorld() but success = false; returned uninitialised world");
    EXPECT_EQ(pixels->data, nullptr);
    EXPECT_EQ(pixels->width, 0);
    EXPECT_EQ(pixels->height, 0);
  }
  EXPECT_EQ(host.call_log().Count("PF_NewWorld"), 0);
  EXPECT_EQ(host.call_log().Count("PF_DisposeWorld"), 0);
}

// When the host refuses the world, Init returns and keeps the host's error and reports the
// dimensions. Since no world exists, destruction calls PF_DisposeWorld zero times.
TEST_F(EffectWorldTest, HostRefusingTheWorldIsReportedAndNothingIsDisposed) {
  host.faults().FailCall("PF_NewWorld", PF_Err_OUT_OF_MEMORY);
  {
    PE_EffectWorld world(in_data(), out_data());
    EXPECT_EQ(world.Init(100, 50), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(world.err(), PF_Err_OUT_OF_MEMORY);
    EXPECT_FALSE(world.success());
    EXPECT_EQ(message(), "PE_EffectWorld failed to init world of dims: 100 50");
  }
  EXPECT_EQ(host.call_log().Count("PF_NewWorld"), 1);
  EXPECT_EQ(host.call_log().Count("PF_DisposeWorld"), 0);
}

// ARGB64 is neither ARGB32 nor ARGB128, so Init refuses it with PF_Err_NONE and a message, and
// never calls PF_NewWorld or leaves a suite held.
TEST_F(EffectWorldTest, FormatOtherThanEightBitOrFloatIsRefused) {
  PE_EffectWorld world(in_data(), out_data());
  EXPECT_EQ(world.Init(4, 4, PF_PixelFormat_ARGB64), PF_Err_NONE);
  EXPECT_FALSE(world.success());
  EXPECT_EQ(message(), "PE_EffectWorld failed to init, illegal PF_PixelFormat 909206881");
  EXPECT_EQ(host.call_log().Count("PF_NewWorld"), 0);
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

// A missing world suite makes Init throw A_Err_MISSING_SUITE. Before throwing, it sets the
// display-error flag and a message for the user.
TEST_F(EffectWorldTest, MissingSuiteThrowsThirteenAndTellsTheUser) {
  host.faults().MakeSuiteUnavailable(kPFWorldSuite, 2);
  {
    PE_EffectWorld world(in_data(), out_data());
    try {
      world.Init(8, 8);
      ADD_FAILURE() << "Init did not throw";
    } catch (int code) {
      EXPECT_EQ(code, A_Err_MISSING_SUITE);
    }
    EXPECT_FALSE(world.success());
  }
  EXPECT_NE(out_data()->out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
  EXPECT_EQ(message(), "Not able to acquire AEFX Suite.");
}

// The suite taken by Init is held until destruction. Making it unavailable meanwhile still lets
// the world be disposed and the suite released, with no message written.
TEST_F(EffectWorldTest, WorldKeepsItsSuiteSoThatItIsGivenBackWhateverTheHostDoesMeanwhile) {
  {
    PE_EffectWorld world(in_data(), out_data());
    ASSERT_EQ(world.Init(2, 2), PF_Err_NONE);
    EXPECT_EQ(host.SuitesOutstanding(), 1) << "the suite stays while the world lives";
    host.faults().MakeSuiteUnavailable(kPFWorldSuite, 2);
  }
  EXPECT_STREQ(out_data()->return_msg, "");
  EXPECT_EQ(host.call_log().Count("PF_DisposeWorld"), 1);
  EXPECT_EQ(WorldsOutstanding(), 0);
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

// A second Init disposes the first world before making the new one, so only one world and one
// suite are outstanding. Two disposals are counted in all.
TEST_F(EffectWorldTest, SecondInitGivesTheFirstWorldBack) {
  {
    PE_EffectWorld world(in_data(), out_data());
    ASSERT_EQ(world.Init(2, 2), PF_Err_NONE);
    ASSERT_EQ(world.Init(3, 1), PF_Err_NONE);
    EXPECT_EQ(world.GetWorld()->width, 3);
    EXPECT_EQ(WorldsOutstanding(), 1);
    EXPECT_EQ(host.SuitesOutstanding(), 1);
  }
  EXPECT_EQ(host.call_log().Count("PF_DisposeWorld"), 2);
  EXPECT_EQ(WorldsOutstanding(), 0);
  EXPECT_EQ(host.SuitesOutstanding(), 0);
}

// A null in_data is caught by the constructor itself, which writes the message and leaves
// success() false.
TEST_F(EffectWorldTest, MissingInDataIsReported) {
  PE_EffectWorld world(nullptr, out_data());
  EXPECT_EQ(message(), "PE_EffectWorld failed to init, in_data nullptr");
  EXPECT_FALSE(world.success());
}

} // namespace
} // namespace ravelline
