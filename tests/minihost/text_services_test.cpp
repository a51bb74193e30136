// The text services as a module reaches them: suites acquired through the
// basic suite, calls made with the host current on the thread.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "minihost/host.h"
#include "minihost/text/glyph_outlines.h"
#include "minihost/text/text_layout.h"
#include "pluginapi.h"
#include "stream_test_support.h"

namespace minihost {
namespace {

using minihost_test::AcquiredSuite;

// Each test starts from a two-line text layer and the suites a module would use. Members are built
// in declaration order, so the host exists before the scope makes it current and before any suite
// is acquired through it. They are destroyed in reverse, so the suites are released while the host
// is still current.
class TextServicesTest : public ::testing::Test {
 protected:
  // The body runs after every member is built, so the suites are already held when the layer gets
  // this text, font and size. LayoutText in the tests reads the same layer, so the expected
  // outlines follow these values.
  TextServicesTest() {
    host.project().layer().text = "Hello\nworld";
    host.project().layer().font = "DejaVu Sans";
    host.project().layer().font_size = 64;
  }

  // The fixture holds its suites to the end; every outline handle must be back
  // and no call may have been a violation.
  void ExpectNothingOutstanding() {
    EXPECT_EQ(host.accounting().Outstanding("outlines"), 0) << host.accounting().Summary();
    EXPECT_TRUE(host.accounting().violations().empty()) << host.accounting().Summary();
  }

  // Uses EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void. On
  // failure the test goes on with the null layer returned here.
  AEGP_LayerH EffectLayer() {
    AEGP_LayerH layer = nullptr;
    EXPECT_EQ(effect->AEGP_GetEffectLayer(host.effect_ref(), &layer), A_Err_NONE);
    return layer;
  }

  // Declared first, because every later member takes it by reference and must not outlive it.
  Host host;
  // Makes the host current before the suites below acquire anything, and stays current until after
  // they are released.
  HostScope scope{host};
  AcquiredSuite<AEGP_TextLayerSuite1> text{host, kAEGPTextLayerSuite, kAEGPTextLayerSuiteVersion1};
  AcquiredSuite<PF_PathDataSuite1> paths{host, kPFPathDataSuite, kPFPathDataSuiteVersion1};
  AcquiredSuite<AEGP_LayerSuite14> layers{host, kAEGPLayerSuite, 14};
  AcquiredSuite<AEGP_CompSuite21> comps{host, kAEGPCompSuite, kAEGPCompSuiteVersion21};
  AcquiredSuite<AEGP_PFInterfaceSuite1> effect{host, kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1};
  // Time 0 at 30 ticks a second. The scale must not be zero, as the tests with a zero scale show.
  const A_Time zero{0, 30};
};

// Outlines are measured in the effect's world pixels, the composition's: at
// 100 % and unturned, the layout moved by the position less the anchor point.
TEST_F(TextServicesTest, OutlinesThroughTheSuitesMatchTheLayoutInWorldPixels) {
  host.project().layer().position = Vec3{300, 200, 0};
  host.project().layer().anchor_point = Vec3{10, -20, 0};
  // At 100 % and with no rotation, the only change is a shift by position less anchor point: x is
  // 300 − 10 = 290 and y is 200 − (−20) = 220.
  const double dx = 300 - 10;
  const double dy = 200 + 20;
  // The layout in the layer's own coordinates, before any transform. The host's outlines must
  // equal it shifted by dx and dy.
  const auto expected = GlyphOutlines(LayoutText(host.project().layer()));
  AEGP_TextOutlinesH outlines = nullptr;
  ASSERT_EQ(text->AEGP_GetNewTextOutlines(EffectLayer(), &zero, &outlines), A_Err_NONE);
  ASSERT_NE(outlines, nullptr);
  // Each handle from AEGP_GetNewTextOutlines counts as one outstanding until it is disposed.
  EXPECT_EQ(host.accounting().Outstanding("outlines"), 1);

  // Starts at -1 so that a call which leaves the count unwritten cannot pass as a real count.
  A_long count = -1;
  ASSERT_EQ(text->AEGP_GetNumTextOutlines(outlines, &count), A_Err_NONE);
  ASSERT_EQ(count, A_long(expected.size()));
  // Guards against the loop below passing without checking anything.
  ASSERT_GT(count, 0);
  for (A_long i = 0; i < count; ++i) {
    PF_PathOutlinePtr path = nullptr;
    ASSERT_EQ(text->AEGP_GetIndexedTextOutline(outlines, i, &path), A_Err_NONE);
    A_long segments = -1;
    ASSERT_EQ(paths->PF_PathNumSegments(host.effect_ref(), path, &segments), PF_Err_NONE);
    ASSERT_EQ(segments, expected[size_t(i)].segment_count());
    // Starts true so that only a call which writes false satisfies the check below.
    PF_Boolean open = true;
    EXPECT_EQ(paths->PF_PathIsOpen(host.effect_ref(), path, &open), PF_Err_NONE);
    EXPECT_FALSE(open);
    for (A_long j = 0; j < segments; ++j) {
      PF_PathVertex vertex{};
      ASSERT_EQ(paths->PF_PathVertexInfo(host.effect_ref(), path, j, &vertex), PF_Err_NONE);
      const PF_PathVertex& want = expected[size_t(i)].vertices[size_t(j)];
      // Exact equality is expected because the shift is by whole pixels. The tangents are shifted
      // by the same amount as the vertex, so they are positions rather than offsets from it.
      EXPECT_EQ(vertex.x, want.x + dx);
      EXPECT_EQ(vertex.y, want.y + dy);
      EXPECT_EQ(vertex.tan_in_x, want.tan_in_x + dx);
      EXPECT_EQ(vertex.tan_in_y, want.tan_in_y + dy);
      EXPECT_EQ(vertex.tan_out_x, want.tan_out_x + dx);
      EXPECT_EQ(vertex.tan_out_y, want.tan_out_y + dy);
    }
  }
  EXPECT_EQ(text->AEGP_DisposeTextOutlines(outlines), A_Err_NONE);
  // Disposing brings the count back to zero at once, before the fixture ends.
  EXPECT_EQ(host.accounting().Outstanding("outlines"), 0);
  ExpectNothingOutstanding();
}

// The outlines carry the layer's transform at the time asked (a layer time,
// here half a second after an in point of 0.2 s): the anchor
// point, the scale keyframed from 100 % to 300 % over a second, the turn
// (clockwise on screen, y down) and the position, through a parent.
TEST_F(TextServicesTest, OutlinesCarryTheLayersTransformAtTheTimeAsked) {
  Composition& comp = host.project().comp;
  Layer rig;
  rig.name = "rig";
  rig.type = LayerType::kNull;
  rig.position = Vec3{-30, 15, 0};
  comp.layers.push_back(rig);
  Layer& layer = host.project().layer();
  // Parenting adds the rig's transform after the layer's own. The rig has only a position, so it
  // adds (−30, 15).
  layer.parent = "rig";
  // With an in point of 0.2 s, layer time 0.5 s is composition time 0.7 s.
  layer.in_point = 0.2;
  layer.anchor_point = Vec3{10, -20, 0};
  layer.position = Vec3{300, 200, 0};
  // Keyframe times are composition seconds here. At 0.7 s the scale is 100 + 0.7 × (300 − 100) =
  // 240 %, hence the 2.4 below.
  layer.scale.keyframes = {{0.0, Vec3{100, 100, 100}}, {1.0, Vec3{300, 300, 100}}};
  layer.rotation = 30;
  const double scale = 2.4; // at 0.7 s in the composition
  // 30° is π / 6. The scale is folded into both terms, so c and s are the entries of a scaled
  // rotation matrix.
  const double c = std::cos(std::numbers::pi / 6) * scale, s = std::sin(std::numbers::pi / 6) * scale;
  // Maps a layer point to composition pixels in four steps. It subtracts the anchor (10, −20) and
  // rotates and scales by [c −s; s c], which with y pointing down turns clockwise. It then adds
  // the layer's position (300, 200) and the rig's (−30, 15). The anchor point itself lands at
  // (270, 215).
  const auto place = [&](double x, double y) {
    return std::pair{(x - 10) * c - (y + 20) * s + 300 - 30, (x - 10) * s + (y + 20) * c + 200 + 15};
  };
  // The layout does not depend on the transform, so the layer's untransformed glyphs are the input
  // to place.
  const auto expected = GlyphOutlines(LayoutText(layer));
  // 15 ticks at 30 a second is 0.5 s of layer time.
  const A_Time half_a_second{15, 30};
  AEGP_TextOutlinesH outlines = nullptr;
  ASSERT_EQ(text->AEGP_GetNewTextOutlines(EffectLayer(), &half_a_second, &outlines), A_Err_NONE);
  A_long count = -1;
  ASSERT_EQ(text->AEGP_GetNumTextOutlines(outlines, &count), A_Err_NONE);
  ASSERT_EQ(count, A_long(expected.size()));
  for (A_long i = 0; i < count; ++i) {
    PF_PathOutlinePtr path = nullptr;
    ASSERT_EQ(text->AEGP_GetIndexedTextOutline(outlines, i, &path), A_Err_NONE);
    for (A_long j = 0; j < expected[size_t(i)].segment_count(); ++j) {
      PF_PathVertex vertex{};
      ASSERT_EQ(paths->PF_PathVertexInfo(host.effect_ref(), path, j, &vertex), PF_Err_NONE);
      const PF_PathVertex& want = expected[size_t(i)].vertices[size_t(j)];
      // Each vertex and both of its tangents go through the full transform, again as positions.
      const auto [x, y] = place(want.x, want.y);
      const auto [in_x, in_y] = place(want.tan_in_x, want.tan_in_y);
      const auto [out_x, out_y] = place(want.tan_out_x, want.tan_out_y);
      // NEAR rather than EQ, because cosine and sine bring rounding that a plain whole-pixel shift
      // did not.
      EXPECT_NEAR(vertex.x, x, 1e-9);
      EXPECT_NEAR(vertex.y, y, 1e-9);
      EXPECT_NEAR(vertex.tan_in_x, in_x, 1e-9);
      EXPECT_NEAR(vertex.tan_in_y, in_y, 1e-9);
      EXPECT_NEAR(vertex.tan_out_x, out_x, 1e-9);
      EXPECT_NEAR(vertex.tan_out_y, out_y, 1e-9);
    }
  }
  EXPECT_EQ(text->AEGP_DisposeTextOutlines(outlines), A_Err_NONE);
  // A zero scale is refused, and no handle is made. The accounting check below would see one left
  // open.
  const A_Time no_scale{15, 0};
  EXPECT_EQ(text->AEGP_GetNewTextOutlines(EffectLayer(), &no_scale, &outlines), A_Err_PARAMETER);
  ExpectNothingOutstanding();
}

// Text of blanks alone still yields a real handle, with zero outlines, and it must be disposed
// like any other.
TEST_F(TextServicesTest, EmptyTextGivesAHandleWithoutOutlines) {
  host.project().layer().text = "  ";
  AEGP_TextOutlinesH outlines = nullptr;
  ASSERT_EQ(text->AEGP_GetNewTextOutlines(EffectLayer(), &zero, &outlines), A_Err_NONE);
  A_long count = -1;
  EXPECT_EQ(text->AEGP_GetNumTextOutlines(outlines, &count), A_Err_NONE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(text->AEGP_DisposeTextOutlines(outlines), A_Err_NONE);
  ExpectNothingOutstanding();
}

// -1 and count are the first indices outside each range. The text suite answers A_Err_PARAMETER
// and the path suite its own PF_Err_BAD_CALLBACK_PARAM.
TEST_F(TextServicesTest, IndicesOutsideTheOutlinesAndPathsAreRejected) {
  AEGP_TextOutlinesH outlines = nullptr;
  ASSERT_EQ(text->AEGP_GetNewTextOutlines(EffectLayer(), &zero, &outlines), A_Err_NONE);
  A_long count = 0;
  ASSERT_EQ(text->AEGP_GetNumTextOutlines(outlines, &count), A_Err_NONE);
  PF_PathOutlinePtr path = nullptr;
  for (A_long bad : {A_long(-1), count}) {
    EXPECT_EQ(text->AEGP_GetIndexedTextOutline(outlines, bad, &path), A_Err_PARAMETER) << bad;
    // A rejected index leaves path null.
    EXPECT_EQ(path, nullptr);
  }
  // Index 0 exists because the fixture's text has glyphs.
  ASSERT_EQ(text->AEGP_GetIndexedTextOutline(outlines, 0, &path), A_Err_NONE);
  A_long segments = 0;
  ASSERT_EQ(paths->PF_PathNumSegments(host.effect_ref(), path, &segments), PF_Err_NONE);
  PF_PathVertex vertex{};
  for (A_long bad : {A_long(-1), segments}) {
    EXPECT_EQ(paths->PF_PathVertexInfo(host.effect_ref(), path, bad, &vertex), PF_Err_BAD_CALLBACK_PARAM) << bad;
  }
  EXPECT_EQ(text->AEGP_DisposeTextOutlines(outlines), A_Err_NONE);
  ExpectNothingOutstanding();
}

// Each call with a null handle is refused with its suite's error and records no violation.
// Disposing null succeeds and leaves nothing outstanding.
TEST_F(TextServicesTest, NullHandlesAreRefusedWithoutViolation) {
  A_long count = 0;
  PF_PathOutlinePtr path = nullptr;
  A_long segments = 0;
  AEGP_LayerFlags flags = 0;
  EXPECT_EQ(text->AEGP_DisposeTextOutlines(nullptr), A_Err_NONE);
  EXPECT_EQ(text->AEGP_GetNumTextOutlines(nullptr, &count), A_Err_PARAMETER);
  EXPECT_EQ(text->AEGP_GetIndexedTextOutline(nullptr, 0, &path), A_Err_PARAMETER);
  EXPECT_EQ(paths->PF_PathNumSegments(host.effect_ref(), nullptr, &segments), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(layers->AEGP_GetLayerFlags(nullptr, &flags), A_Err_PARAMETER);
  ExpectNothingOutstanding();
}

// Unlike null, a handle the host never issued or has already taken back is a violation. Each case
// below must fail with A_Err_PARAMETER and add exactly one violation.
TEST_F(TextServicesTest, UnknownAndDisposedHandlesAreViolations) {
  AEGP_TextOutlinesH outlines = nullptr;
  ASSERT_EQ(text->AEGP_GetNewTextOutlines(EffectLayer(), &zero, &outlines), A_Err_NONE);
  PF_PathOutlinePtr path = nullptr;
  ASSERT_EQ(text->AEGP_GetIndexedTextOutline(outlines, 0, &path), A_Err_NONE);
  // From here on, outlines and path are stale, since path belonged to the disposed outlines.
  ASSERT_EQ(text->AEGP_DisposeTextOutlines(outlines), A_Err_NONE);

  const struct {
    const char* what;
    std::function<A_Err()> call;
  } cases[] = {
      {"second dispose", [&] { return text->AEGP_DisposeTextOutlines(outlines); }},
      {"count after dispose",
       [&] {
         A_long n = 0;
         return text->AEGP_GetNumTextOutlines(outlines, &n);
       }},
      {"path after dispose",
       [&] {
         A_long n = 0;
         // The path suite returns a PF_Err. Mapping its expected error to A_Err_PARAMETER lets
         // this case share the A_Err check, and any other result becomes A_Err_NONE, which fails
         // it.
         return paths->PF_PathNumSegments(host.effect_ref(), path, &n) == PF_Err_BAD_CALLBACK_PARAM ? A_Err_PARAMETER
                                                                                                    : A_Err_NONE;
       }},
      {"unknown layer",
       [&] {
         AEGP_LayerFlags f = 0;
         // The address of a local is a handle the host never gave out.
         return layers->AEGP_GetLayerFlags(reinterpret_cast<AEGP_LayerH>(&f), &f);
       }},
      {"unknown comp",
       [&] {
         AEGP_CompFlags f = 0;
         return comps->AEGP_GetCompFlags(reinterpret_cast<AEGP_CompH>(&f), &f);
       }},
  };
  for (const auto& c : cases) {
    // Counted per case, so a case that adds two violations, or none, is caught.
    const size_t before = host.accounting().violations().size();
    EXPECT_EQ(c.call(), A_Err_PARAMETER) << c.what;
    EXPECT_EQ(host.accounting().violations().size(), before + 1) << c.what;
  }
  // ExpectNothingOutstanding is not used here, because violations are expected. Only the outline
  // count must balance.
  EXPECT_EQ(host.accounting().Outstanding("outlines"), 0);
}

// An injected failure names a call and a code, and that call then returns the code. Some cases
// pass null handles, which otherwise give their own errors or none. They show that the fault is
// applied ahead of any check of the arguments.
TEST_F(TextServicesTest, InjectedFaultsFailTheCallWithTheirCode) {
  // Fetched before any fault is set, since one case fails AEGP_GetEffectLayer itself.
  const AEGP_LayerH layer = EffectLayer();
  const struct {
    const char* call;
    std::function<A_Err()> invoke;
  } cases[] = {
      {"AEGP_GetEffectLayer",
       [&] {
         AEGP_LayerH l;
         return effect->AEGP_GetEffectLayer(host.effect_ref(), &l);
       }},
      {"AEGP_ConvertEffectToCompTime",
       [&] {
         A_Time t;
         return effect->AEGP_ConvertEffectToCompTime(host.effect_ref(), 0, 30, &t);
       }},
      {"AEGP_GetLayerParentComp",
       [&] {
         AEGP_CompH c;
         return layers->AEGP_GetLayerParentComp(layer, &c);
       }},
      {"AEGP_GetLayerFlags",
       [&] {
         AEGP_LayerFlags f;
         return layers->AEGP_GetLayerFlags(layer, &f);
       }},
      {"AEGP_GetLayerObjectType",
       [&] {
         AEGP_ObjectType t;
         return layers->AEGP_GetLayerObjectType(layer, &t);
       }},
      {"AEGP_ConvertCompToLayerTime",
       [&] {
         A_Time t;
         return layers->AEGP_ConvertCompToLayerTime(layer, &zero, &t);
       }},
      {"AEGP_ConvertLayerToCompTime",
       [&] {
         A_Time t;
         return layers->AEGP_ConvertLayerToCompTime(layer, &zero, &t);
       }},
      {"AEGP_GetCompFlags",
       [&] {
         AEGP_CompFlags f;
         AEGP_CompH comp = nullptr;
         // Only AEGP_GetCompFlags is failing in this case, so the comp is found normally. Its
         // result is not checked.
         layers->AEGP_GetLayerParentComp(layer, &comp);
         return comps->AEGP_GetCompFlags(comp, &f);
       }},
      {"AEGP_GetNewTextOutlines",
       [&] {
         AEGP_TextOutlinesH o = nullptr;
         return text->AEGP_GetNewTextOutlines(layer, &zero, &o);
       }},
      {"AEGP_DisposeTextOutlines", [&] { return text->AEGP_DisposeTextOutlines(nullptr); }},
      {"AEGP_GetNumTextOutlines",
       [&] {
         A_long n;
         return text->AEGP_GetNumTextOutlines(nullptr, &n);
       }},
      {"AEGP_GetIndexedTextOutline",
       [&] {
         PF_PathOutlinePtr p;
         return text->AEGP_GetIndexedTextOutline(nullptr, 0, &p);
       }},
      {"PF_PathIsOpen",
       [&] {
         PF_Boolean b;
         return paths->PF_PathIsOpen(host.effect_ref(), nullptr, &b);
       }},
      {"PF_PathNumSegments",
       [&] {
         A_long n;
         return paths->PF_PathNumSegments(host.effect_ref(), nullptr, &n);
       }},
      {"PF_PathVertexInfo",
       [&] {
         PF_PathVertex v;
         return paths->PF_PathVertexInfo(host.effect_ref(), nullptr, 0, &v);
       }},
  };
  for (const auto& c : cases) {
    host.faults().FailCall(c.call, 77);
    EXPECT_EQ(c.invoke(), 77) << c.call;
    // Cleared after each case so that a fault never reaches the next one. For example, the
    // AEGP_GetCompFlags case also calls AEGP_GetLayerParentComp.
    host.faults().Clear();
  }
  // The failed AEGP_GetNewTextOutlines left no handle open, and the injected faults recorded no
  // violations.
  ExpectNothingOutstanding();
}

// A null-handle fault makes a call succeed while writing null. Each out value starts as the host's
// address, so the write is visible.
TEST_F(TextServicesTest, NullHandleFaultsSucceedWithoutAHandle) {
  host.faults().NullHandle("AEGP_GetEffectLayer");
  AEGP_LayerH layer = reinterpret_cast<AEGP_LayerH>(&host);
  EXPECT_EQ(effect->AEGP_GetEffectLayer(host.effect_ref(), &layer), A_Err_NONE);
  EXPECT_EQ(layer, nullptr);
  EXPECT_NE(EffectLayer(), nullptr); // only the first use

  host.faults().NullHandle("AEGP_GetLayerParentComp");
  AEGP_CompH comp = reinterpret_cast<AEGP_CompH>(&host);
  EXPECT_EQ(layers->AEGP_GetLayerParentComp(EffectLayer(), &comp), A_Err_NONE);
  EXPECT_EQ(comp, nullptr);

  host.faults().NullHandle("AEGP_GetNewTextOutlines");
  AEGP_TextOutlinesH outlines = reinterpret_cast<AEGP_TextOutlinesH>(&host);
  EXPECT_EQ(text->AEGP_GetNewTextOutlines(EffectLayer(), &zero, &outlines), A_Err_NONE);
  EXPECT_EQ(outlines, nullptr);
  // 0 shows that the null came from the fault and that no handle was made and then held back.
  EXPECT_EQ(host.accounting().TotalOpened("outlines"), 0);
  ExpectNothingOutstanding();
}

// An unknown font fails with A_Err_GENERIC and a layer that is not text fails with
// A_Err_PARAMETER. Neither call writes a handle.
TEST_F(TextServicesTest, LayersWithoutUsableTextGiveNoOutlines) {
  AEGP_TextOutlinesH outlines = nullptr;
  host.project().layer().font = "No Such Family 9000";
  EXPECT_EQ(text->AEGP_GetNewTextOutlines(EffectLayer(), &zero, &outlines), A_Err_GENERIC);
  EXPECT_EQ(outlines, nullptr);
  // The font is restored so that the second call fails only because of the layer type.
  host.project().layer().font = "DejaVu Sans";
  host.project().layer().type = LayerType::kSolid;
  EXPECT_EQ(text->AEGP_GetNewTextOutlines(EffectLayer(), &zero, &outlines), A_Err_PARAMETER);
  EXPECT_EQ(outlines, nullptr);
  EXPECT_EQ(host.accounting().TotalOpened("outlines"), 0);
}

// Text layers report AEGP_ObjectType_TEXT and solids AEGP_ObjectType_AV. The second call sees the
// type changed after EffectLayer was first asked.
TEST_F(TextServicesTest, ObjectTypeTellsTextFromSolid) {
  AEGP_ObjectType type = AEGP_ObjectType_NONE;
  ASSERT_EQ(layers->AEGP_GetLayerObjectType(EffectLayer(), &type), A_Err_NONE);
  EXPECT_EQ(type, AEGP_ObjectType_TEXT);
  host.project().layer().type = LayerType::kSolid;
  ASSERT_EQ(layers->AEGP_GetLayerObjectType(EffectLayer(), &type), A_Err_NONE);
  EXPECT_EQ(type, AEGP_ObjectType_AV);
}

// Covers all four combinations. The layer flag follows only the layer's setting, and the comp
// flags follow only the comp's and hold no other bit. VIDEO_ACTIVE is set in every case.
TEST_F(TextServicesTest, MotionBlurFlagsFollowLayerAndComposition) {
  const struct { bool layer_blur, comp_blur; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    host.project().layer().motion_blur = c.layer_blur;
    host.project().comp.motion_blur = c.comp_blur;
    AEGP_CompH comp = nullptr;
    AEGP_LayerFlags layer_flags = 0;
    AEGP_CompFlags comp_flags = 0;
    ASSERT_EQ(layers->AEGP_GetLayerParentComp(EffectLayer(), &comp), A_Err_NONE);
    ASSERT_EQ(layers->AEGP_GetLayerFlags(EffectLayer(), &layer_flags), A_Err_NONE);
    ASSERT_EQ(comps->AEGP_GetCompFlags(comp, &comp_flags), A_Err_NONE);
    EXPECT_EQ((layer_flags & AEGP_LayerFlag_MOTION_BLUR) != 0, c.layer_blur);
    EXPECT_NE(layer_flags & AEGP_LayerFlag_VIDEO_ACTIVE, 0);
    EXPECT_EQ(comp_flags, c.comp_blur ? AEGP_CompFlag_ENABLE_MOTION_BLUR : 0);
  }
}

// One conversion checked in both directions. The in point is in seconds and the stretch is a
// factor, negative for a layer that runs backwards.
struct TimeCase {
  double in_point, stretch;
  A_long comp_ticks, layer_ticks; // at 30 ticks a second
};

// Layer time is (composition time − in point) ÷ stretch, and the reverse is in point + layer time
// × stretch. For in 0.5 s and stretch 2, composition 75 ticks gives (75 − 15) ÷ 2 = 30. For in 2 s
// and stretch −1, 90 ticks gives (90 − 60) ÷ −1 = −30.
TEST_F(TextServicesTest, TimeConversionsFollowInPointAndStretchBothWays) {
  // Versions 11 and 13 must give the same answers as the fixture's version 14.
  AcquiredSuite<AEGP_LayerSuite11> v11(host, kAEGPLayerSuite, 11);
  AcquiredSuite<AEGP_LayerSuite13> v13(host, kAEGPLayerSuite, 13);
  const TimeCase cases[] = {
      {0.0, 1.0, 45, 45},   {1.0, 1.0, 45, 15}, {1.0, 1.0, 0, -30},  // before the in-point
      {0.0, 2.0, 60, 30},   {0.5, 2.0, 75, 30}, {2.0, -1.0, 30, 30}, // backwards: layer time runs down
      {2.0, -1.0, 90, -30},
  };
  const AEGP_LayerH layer = EffectLayer();
  for (const TimeCase& c : cases) {
    host.project().layer().in_point = c.in_point;
    host.project().layer().time_stretch = c.stretch;
    const std::string label = "in " + std::to_string(c.in_point) + " stretch " + std::to_string(c.stretch) + " comp " +
                              std::to_string(c.comp_ticks);
    const A_Time comp_time{c.comp_ticks, 30};
    A_Time layer_time{}, back{}, via_11{}, via_13{}, via_effect{};
    ASSERT_EQ(layers->AEGP_ConvertCompToLayerTime(layer, &comp_time, &layer_time), A_Err_NONE);
    EXPECT_EQ(layer_time.value, c.layer_ticks) << label;
    EXPECT_EQ(layer_time.scale, 30u) << label;
    ASSERT_EQ(layers->AEGP_ConvertLayerToCompTime(layer, &layer_time, &back), A_Err_NONE);
    EXPECT_EQ(back.value, c.comp_ticks) << label;
    ASSERT_EQ(v11->AEGP_ConvertCompToLayerTime(layer, &comp_time, &via_11), A_Err_NONE);
    ASSERT_EQ(v13->AEGP_ConvertLayerToCompTime(layer, &layer_time, &via_13), A_Err_NONE);
    EXPECT_EQ(via_11.value, c.layer_ticks) << label;
    EXPECT_EQ(via_13.value, c.comp_ticks) << label;
    // The effect's time is the layer time. AEGP_ConvertEffectToCompTime takes it as a separate
    // value and scale, and must give the composition time back.
    ASSERT_EQ(effect->AEGP_ConvertEffectToCompTime(host.effect_ref(), c.layer_ticks, 30, &via_effect), A_Err_NONE);
    EXPECT_EQ(via_effect.value, c.comp_ticks) << label;
  }
}

// A module may ask at a finer scale than its layer's: every conversion
// answers in the scale it was given.
TEST_F(TextServicesTest, TimeConversionsAnswerInTheScaleTheyAreGiven) {
  host.project().layer().in_point = 1.0;
  host.project().layer().time_stretch = -2.0;
  const AEGP_LayerH layer = EffectLayer();
  // Composition time 1.5 s is layer time -0.25 s.
  for (const A_u_long scale : {4u, 60u, 3000u, 30000u, 1431655764u}) {
    SCOPED_TRACE(scale);
    // scale / 4 × 6 is exactly 1.5 s, because each scale is a multiple of 4. The last scale gives
    // 357913941 × 6 = 2147483646, one below the largest signed 32-bit value.
    const A_Time comp_time{A_long(scale / 4 * 6), scale};
    A_Time layer_time{}, back{}, via_effect{};
    ASSERT_EQ(layers->AEGP_ConvertCompToLayerTime(layer, &comp_time, &layer_time), A_Err_NONE);
    EXPECT_EQ(layer_time.value, -A_long(scale / 4));
    EXPECT_EQ(layer_time.scale, scale);
    ASSERT_EQ(layers->AEGP_ConvertLayerToCompTime(layer, &layer_time, &back), A_Err_NONE);
    EXPECT_EQ(back.value, comp_time.value);
    EXPECT_EQ(back.scale, scale);
    ASSERT_EQ(effect->AEGP_ConvertEffectToCompTime(host.effect_ref(), layer_time.value, scale, &via_effect),
              A_Err_NONE);
    EXPECT_EQ(via_effect.value, comp_time.value);
    EXPECT_EQ(via_effect.scale, scale);
  }
  // A zero scale is refused in both directions.
  const A_Time no_scale{1, 0};
  A_Time out{};
  EXPECT_EQ(layers->AEGP_ConvertLayerToCompTime(layer, &no_scale, &out), A_Err_PARAMETER);
  EXPECT_EQ(layers->AEGP_ConvertCompToLayerTime(layer, &no_scale, &out), A_Err_PARAMETER);
}

// Any PF_ProgPtr other than the host's effect ref is refused, here a local's address. The layer is
// left null.
TEST_F(TextServicesTest, CallsFromAnotherEffectAreRefused) {
  AEGP_LayerH layer = nullptr;
  int other = 0;
  const PF_ProgPtr stranger = reinterpret_cast<PF_ProgPtr>(&other);
  EXPECT_EQ(effect->AEGP_GetEffectLayer(stranger, &layer), A_Err_PARAMETER);
  EXPECT_EQ(layer, nullptr);
  A_Time t{};
  EXPECT_EQ(effect->AEGP_ConvertEffectToCompTime(stranger, 0, 30, &t), A_Err_PARAMETER);
}

// Uses a host of its own, since no layer needs to be set up. Each acquisition counts as
// outstanding until its AcquiredSuite goes out of scope.
TEST(TextServicesSuiteTest, EveryLayerSuiteVersionServesTheSameCalls) {
  Host host;
  HostScope scope(host);
  {
    AcquiredSuite<AEGP_LayerSuite11> v11(host, kAEGPLayerSuite, 11);
    AcquiredSuite<AEGP_LayerSuite13> v13(host, kAEGPLayerSuite, 13);
    AcquiredSuite<AEGP_LayerSuite14> v14(host, kAEGPLayerSuite, 14);
    ASSERT_EQ(v11.error(), A_Err_NONE);
    ASSERT_EQ(v13.error(), A_Err_NONE);
    ASSERT_EQ(v14.error(), A_Err_NONE);
    // The versions hand out the same function for a call.
    EXPECT_EQ(v11->AEGP_GetLayerFlags, v14->AEGP_GetLayerFlags);
    EXPECT_EQ(v13->AEGP_GetLayerObjectType, v14->AEGP_GetLayerObjectType);
    EXPECT_NE(v14->AEGP_ConvertCompToLayerTime, nullptr);
    EXPECT_EQ(host.SuitesOutstanding(), 3);
  }
  EXPECT_EQ(host.SuitesOutstanding(), 0);
  // Once a suite is made unavailable, acquiring it reports A_Err_MISSING_SUITE through error().
  host.faults().MakeSuiteUnavailable(kAEGPTextLayerSuite, kAEGPTextLayerSuiteVersion1);
  AcquiredSuite<AEGP_TextLayerSuite1> text(host, kAEGPTextLayerSuite, kAEGPTextLayerSuiteVersion1);
  EXPECT_EQ(text.error(), A_Err_MISSING_SUITE);
}

} // namespace
} // namespace minihost
