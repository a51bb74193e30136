// The layer as seen at the effect's input, rendered by the host on request:
// render options, frame receipts and the receipt's world, read through the
// AEGP World Suite as a module reads it.
#include <gtest/gtest.h>

#include <functional>

#include "minihost/host.h"
#include "minihost/pixels/world_buffer.h"
#include "minihost/text/layer_image.h"
#include "minihost/text/text_cache.h"
#include "stream_test_support.h"

namespace minihost {
namespace {

using minihost_test::AcquiredSuite;
using minihost_test::HandleReport;

// Tests the host's layer-render path as a module drives it. The fixture makes the project's layer
// a 40×20 solid and gets an effect reference. Each test then asks for render options upstream of
// that effect, renders them into a frame receipt, and reads the receipt's world through the world
// suite. Checkout opens the options and the receipt and fetches the world. Release checks the
// receipt in and then disposes the options. The destructor disposes the effect and, unless a test
// cleared expect_balanced, expects the host's handle report to be empty.
class RenderServicesTest : public ::testing::Test {
 protected:
  // ReceiptWorldHoldsTheLayersPixels checks the solid's 40×20 size and colour {10, 200, 30} pixel
  // by pixel. Tests that want another layer change it after construction and before Checkout.
  RenderServicesTest() {
    Layer& layer = host.project().layer();
    layer.type = LayerType::kSolid;
    layer.solid_width = 40;
    layer.solid_height = 20;
    layer.solid_color = {10, 200, 30};
    // On failure, effect stays null and the test runs on with a null effect.
    EXPECT_EQ(effects->AEGP_GetNewEffectForEffect(0, host.effect_ref(), &effect), A_Err_NONE);
  }
  // The effect is disposed before the report is checked; otherwise its reference would still count
  // as outstanding.
  ~RenderServicesTest() override {
    effect_suite->AEGP_DisposeEffect(effect);
    if (expect_balanced) {
      EXPECT_EQ(HandleReport(host), "");
    }
  }

  // Renders the upstream layer; the options and the receipt are left open.
  void Checkout() {
    // ASSERT in a helper only returns from Checkout, not from the test. A test that relies on the
    // world checks it itself, as ReceiptWorldHoldsTheLayersPixels does with ASSERT_NE.
    ASSERT_EQ(options_suite->AEGP_NewFromUpstreamOfEffect(0, effect, &options), A_Err_NONE);
    // Version 8 renders, while version 3 reads and checks in the same receipt. Both suites come
    // from one host and accept each other's handles.
    ASSERT_EQ(render8->AEGP_RenderAndCheckoutLayerFrame(options, nullptr, nullptr, &receipt), A_Err_NONE);
    // The world belongs to the receipt. It is not counted as an opened world, the module may not
    // dispose it, and it stops being valid once the receipt is checked in.
    ASSERT_EQ(render3->AEGP_GetReceiptWorld(receipt, &world), A_Err_NONE);
  }
  // Both releases must succeed for the destructor's balanced report. The receipt goes back before
  // the options it was rendered from.
  void Release() {
    EXPECT_EQ(render3->AEGP_CheckinFrame(receipt), A_Err_NONE);
    EXPECT_EQ(options_suite->AEGP_Dispose(options), A_Err_NONE);
  }

  // Members are built in declaration order, so host exists before the scope and every suite that
  // is acquired from it.
  Host host;
  HostScope scope{host};
  AcquiredSuite<AEGP_PFInterfaceSuite1> effects{host, kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1};
  AcquiredSuite<AEGP_EffectSuite3> effect_suite{host, kAEGPEffectSuite, 3};
  AcquiredSuite<AEGP_LayerRenderOptionsSuite1> options_suite{host, kAEGPLayerRenderOptionsSuite,
                                                             kAEGPLayerRenderOptionsSuiteVersion1};
  AcquiredSuite<AEGP_RenderSuite8> render8{host, kAEGPRenderSuite, 8};
  AcquiredSuite<AEGP_RenderSuite3> render3{host, kAEGPRenderSuite, 3};
  AcquiredSuite<AEGP_WorldSuite3> worlds{host, kAEGPWorldSuite, kAEGPWorldSuiteVersion3};
  AEGP_EffectRefH effect = nullptr;
  AEGP_LayerRenderOptionsH options = nullptr;
  AEGP_FrameReceiptH receipt = nullptr;
  AEGP_WorldH world = nullptr;
  // Tests that provoke a violation on purpose set this to false, so the destructor skips the
  // report.
  bool expect_balanced = true; // every handle released and no violation
};

TEST_F(RenderServicesTest, ReceiptWorldHoldsTheLayersPixels) {
  Checkout();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(host.accounting().Outstanding("render_options"), 1);
  EXPECT_EQ(host.accounting().Outstanding("receipt"), 1);
  EXPECT_EQ(host.accounting().TotalOpened("world"), 0); // the world belongs to the receipt

  PF_EffectWorld frame{};
  ASSERT_EQ(worlds->AEGP_FillOutPFEffectWorld(world, &frame), A_Err_NONE);
  AEGP_WorldType type = AEGP_WorldType_NONE;
  ASSERT_EQ(worlds->AEGP_GetType(world, &type), A_Err_NONE);
  // An 8-bit world matches PixelRow8, which reads PF_Pixel values with one byte per channel.
  EXPECT_EQ(type, AEGP_WorldType_8);
  ASSERT_EQ(frame.width, 40);
  ASSERT_EQ(frame.height, 20);
  // ASSERT stops at the first wrong pixel instead of reporting up to 800 (40×20) failures.
  for (A_long y = 0; y < frame.height; ++y) {
    for (A_long x = 0; x < frame.width; ++x) {
      const PF_Pixel p = PixelRow8(frame, y)[x];
      ASSERT_TRUE(p.alpha == 255 && p.red == 10 && p.green == 200 && p.blue == 30) << x << "," << y;
    }
  }
  // The module may not dispose the receipt's world.
  EXPECT_NE(worlds->AEGP_Dispose(world), A_Err_NONE);
  // After the refused dispose the world is still the receipt's, so checking in the receipt is what
  // frees it.
  Release();
  // Gone with the receipt.
  EXPECT_EQ(worlds->AEGP_FillOutPFEffectWorld(world, &frame), A_Err_PARAMETER);
  expect_balanced = false; // the refused disposal was a violation on purpose
}

TEST_F(RenderServicesTest, TextLayerFrameShowsTheGlyphsWhereTheLayerPlacesThem) {
  Project& project = host.project();
  // For a text layer the frame takes the composition's 200×100 size rather than the size of the
  // glyphs.
  project.comp.width = 200;
  project.comp.height = 100;
  Layer& layer = project.layer();
  layer.type = LayerType::kText;
  layer.text = "Hi";
  layer.font_size = 48;
  layer.fill_color = {250, 120, 5};
  // With anchor (10, 0) and position (60, 70), position minus anchor moves layer pixels by (50,
  // 70), the offset added to bounds below.
  layer.anchor_point = Vec3{10, 0, 0};
  layer.position = Vec3{60, 70, 0};
  Checkout();
  PF_EffectWorld frame{};
  ASSERT_EQ(worlds->AEGP_FillOutPFEffectWorld(world, &frame), A_Err_NONE);
  EXPECT_EQ(frame.width, 200); // the composition's size
  EXPECT_EQ(frame.height, 100);
  // Layer pixels land at (x - anchor + position): the glyph box, moved by (50, 70).
  const Box bounds = LayerBounds(layer, HostTextCache(host));
  long opaque = 0;
  for (A_long y = 0; y < frame.height; ++y) {
    for (A_long x = 0; x < frame.width; ++x) {
      const PF_Pixel p = PixelRow8(frame, y)[x];
      if (p.alpha == 0) continue;
      // Partly covered pixels must also carry the full fill colour, so colours in this frame are
      // not scaled by alpha.
      ASSERT_TRUE(p.red == 250 && p.green == 120 && p.blue == 5) << x << "," << y;
      // x + 1 > left and x < right accept each pixel whose unit square overlaps the moved box.
      // With min_x + 50 = 53, pixel 53 passes and pixel 52 fails.
      ASSERT_TRUE(x + 1 > bounds.min_x + 50 && x < bounds.max_x + 50 && y + 1 > bounds.min_y + 70 &&
                  y < bounds.max_y + 70)
          << x << "," << y;
      opaque += p.alpha == 255;
    }
  }
  // Without a lower bound, an empty frame would pass the loop. More than 100 fully opaque pixels
  // shows that the glyphs were drawn.
  EXPECT_GT(opaque, 100);
  Release();
}

TEST_F(RenderServicesTest, DoubleReleaseAndUnknownHandlesAreViolations) {
  Checkout();
  Release();
  AEGP_FrameReceiptH out_receipt = nullptr;
  // Each of these four calls uses a handle Release already gave back, and each records one
  // violation, hence 4.
  EXPECT_EQ(render3->AEGP_CheckinFrame(receipt), A_Err_PARAMETER);
  EXPECT_EQ(options_suite->AEGP_Dispose(options), A_Err_PARAMETER);
  // Rendering from disposed options hands out nothing, so out_receipt stays null.
  EXPECT_EQ(render8->AEGP_RenderAndCheckoutLayerFrame(options, nullptr, nullptr, &out_receipt), A_Err_PARAMETER);
  EXPECT_EQ(render3->AEGP_GetReceiptWorld(receipt, &world), A_Err_PARAMETER);
  EXPECT_EQ(out_receipt, nullptr);
  EXPECT_EQ(host.accounting().violations().size(), 4u);
  // The four violations would make the destructor's report non-empty.
  expect_balanced = false;
  // The refused releases neither reopened nor subtracted a second time; both counts stay at zero.
  EXPECT_EQ(host.accounting().Outstanding("receipt"), 0);
  EXPECT_EQ(host.accounting().Outstanding("render_options"), 0);
}

TEST_F(RenderServicesTest, NullHandlesAreRefusedWithoutViolation) {
  AEGP_LayerRenderOptionsH out_options = nullptr;
  AEGP_FrameReceiptH out_receipt = nullptr;
  AEGP_WorldH out_world = nullptr;
  // A null handle or null out-pointer is refused with A_Err_PARAMETER but, unlike a released
  // handle, is not recorded as a violation.
  EXPECT_EQ(options_suite->AEGP_NewFromUpstreamOfEffect(0, nullptr, &out_options), A_Err_PARAMETER);
  EXPECT_EQ(options_suite->AEGP_NewFromUpstreamOfEffect(0, effect, nullptr), A_Err_PARAMETER);
  // No Checkout happens here, so nothing is open and the destructor's balanced report still
  // applies.
  EXPECT_EQ(render8->AEGP_RenderAndCheckoutLayerFrame(nullptr, nullptr, nullptr, &out_receipt), A_Err_PARAMETER);
  EXPECT_EQ(render3->AEGP_GetReceiptWorld(nullptr, &out_world), A_Err_PARAMETER);
  EXPECT_EQ(render3->AEGP_CheckinFrame(nullptr), A_Err_PARAMETER);
  EXPECT_EQ(options_suite->AEGP_Dispose(nullptr), A_Err_PARAMETER);
  EXPECT_EQ(out_options, nullptr);
  EXPECT_EQ(out_receipt, nullptr);
  EXPECT_EQ(out_world, nullptr);
  EXPECT_TRUE(host.accounting().violations().empty());
}

TEST_F(RenderServicesTest, InjectedFaultsReachEveryCall) {
  Checkout();
  AEGP_LayerRenderOptionsH out_options = nullptr;
  AEGP_FrameReceiptH out_receipt = nullptr;
  AEGP_WorldH out_world = nullptr;
  // call is the name the fault plan matches; make performs that call on the fixture's open
  // handles.
  struct Case {
    const char* call;
    std::function<A_Err()> make;
  };
  // The closures capture by reference, so they use the options and receipt that Checkout opened.
  // The two release calls come last, after every call that needs those handles.
  const Case cases[] = {
      {"AEGP_NewFromUpstreamOfEffect",
       [&] { return options_suite->AEGP_NewFromUpstreamOfEffect(0, effect, &out_options); }},
      {"AEGP_RenderAndCheckoutLayerFrame",
       [&] { return render8->AEGP_RenderAndCheckoutLayerFrame(options, nullptr, nullptr, &out_receipt); }},
      {"AEGP_GetReceiptWorld", [&] { return render3->AEGP_GetReceiptWorld(receipt, &out_world); }},
      {"AEGP_CheckinFrame", [&] { return render3->AEGP_CheckinFrame(receipt); }},
      {"AEGP_Dispose", [&] { return options_suite->AEGP_Dispose(options); }},
  };
  for (const Case& c : cases) {
    // Only the named call returns 4321. Clear runs before the next case, so exactly one call fails
    // at a time.
    host.faults().FailCall(c.call, 4321);
    EXPECT_EQ(c.make(), 4321) << c.call;
    host.faults().Clear();
  }
  // No failed call wrote a handle to its out-parameter.
  EXPECT_EQ(out_options, nullptr);
  EXPECT_EQ(out_receipt, nullptr);
  EXPECT_EQ(out_world, nullptr);
  // A failed check-in or dispose still gives its handle back.
  EXPECT_EQ(host.accounting().Outstanding("receipt"), 0);
  EXPECT_EQ(host.accounting().Outstanding("render_options"), 0);
}

TEST_F(RenderServicesTest, NullHandleFaultsSucceedWithoutAHandle) {
  // NullHandle makes the named call succeed yet hand back null, and the chain stops at the first
  // null. With "AEGP_RenderAndCheckoutLayerFrame", o is real, r is null and GetReceiptWorld is
  // skipped. In every case w ends null.
  for (const char* call :
       {"AEGP_NewFromUpstreamOfEffect", "AEGP_RenderAndCheckoutLayerFrame", "AEGP_GetReceiptWorld"}) {
    host.faults().NullHandle(call);
    AEGP_LayerRenderOptionsH o = nullptr;
    AEGP_FrameReceiptH r = nullptr;
    AEGP_WorldH w = nullptr;
    EXPECT_EQ(options_suite->AEGP_NewFromUpstreamOfEffect(0, effect, &o), A_Err_NONE) << call;
    if (o != nullptr) {
      EXPECT_EQ(render8->AEGP_RenderAndCheckoutLayerFrame(o, nullptr, nullptr, &r), A_Err_NONE);
    }
    if (r != nullptr) {
      EXPECT_EQ(render3->AEGP_GetReceiptWorld(r, &w), A_Err_NONE);
    }
    EXPECT_EQ(w, nullptr) << call;
    // Whatever was really handed out is given back here, so the destructor's balanced report
    // holds.
    if (r != nullptr) render3->AEGP_CheckinFrame(r);
    if (o != nullptr) options_suite->AEGP_Dispose(o);
    host.faults().Clear();
  }
}

TEST_F(RenderServicesTest, AMissingFontFailsTheRenderWithoutAReceipt) {
  Layer& layer = host.project().layer();
  layer.type = LayerType::kText;
  // A family name no font lookup is expected to find.
  layer.font = "No Such Family Anywhere";
  ASSERT_EQ(options_suite->AEGP_NewFromUpstreamOfEffect(0, effect, &options), A_Err_NONE);
  // Any error code counts as a failure. The receipt stays null, so there is nothing to check in,
  // and the options are still disposed normally.
  EXPECT_NE(render8->AEGP_RenderAndCheckoutLayerFrame(options, nullptr, nullptr, &receipt), A_Err_NONE);
  EXPECT_EQ(receipt, nullptr);
  EXPECT_EQ(options_suite->AEGP_Dispose(options), A_Err_NONE);
}

} // namespace
} // namespace minihost
