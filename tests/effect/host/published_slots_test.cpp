// The module's calls reach the functions it names when the host lays its
// tables out in the host's own published slot order, written here as plain
// lists of names rather than taken from our declarations. A function table
// declared in another order sends the call to another slot, where a function
// records which slot was called: a render that decomposes the layer matrix, a
// UI update that hides parameters, and the fill-colour detection that reads a
// render receipt's world and checks the frame in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "minihost/render/frame_pipeline.h"
#include "params/param_ids.h"
#include "support/host_fixture.h"

namespace {

using namespace ravelline;

// Pairs one suite name and version with that suite's slot names. A name's position in slots is its
// slot index in the table handed to the module.
struct PublishedTable {
  const char* suite;
  A_long version;
  std::vector<const char*> slots; // in the host's published order
};

// Rows 0 to 3 are the indices that Serve and the WrongSlot templates use. The render suite appears
// twice, and Find tells those rows apart by version as well as name.
const std::array<PublishedTable, 4> kPublished{{
    {kAEGPMathSuite,
     1,
     {"AEGP_IdentityMatrix4", "AEGP_MultiplyMatrix4", "AEGP_Matrix3ToMatrix4", "AEGP_MultiplyMatrix4by3",
      "AEGP_MatrixDecompose4"}},
    {kAEGPDynamicStreamSuite,
     2,
     {"AEGP_GetNewStreamRefForLayer", "AEGP_GetStreamDepth", "AEGP_GetStreamGroupingType", "AEGP_GetNumStreamsInGroup",
      "AEGP_GetDynamicStreamFlags", "AEGP_SetDynamicStreamFlag", "AEGP_GetNewStreamRefByIndex",
      "AEGP_GetNewStreamRefByMatchname", "AEGP_DeleteStream", "AEGP_ReorderStream", "AEGP_DuplicateStream",
      "AEGP_SetStreamName", "AEGP_CanAddStream", "AEGP_AddStream", "AEGP_GetMatchName", "AEGP_GetNewParentStreamRef",
      "AEGP_GetStreamIsModified"}},
    {kAEGPRenderSuite,
     3,
     {"AEGP_RenderAndCheckoutFrame", "AEGP_CheckinFrame", "AEGP_GetReceiptWorld", "AEGP_GetRenderedRegion",
      "AEGP_IsRenderedFrameSufficient", "AEGP_RenderNewItemSoundData", "AEGP_GetCurrentTimestamp",
      "AEGP_HasItemChangedSinceTimestamp", "AEGP_IsItemWorthwhileToRender", "AEGP_CheckinRenderedFrame",
      "AEGP_GetReceiptGuid"}},
    {kAEGPRenderSuite,
     8,
     {"AEGP_RenderAndCheckoutFrame", "AEGP_RenderAndCheckoutLayerFrame", "AEGP_RenderAndCheckoutLayerFrame_Async",
      "AEGP_CancelAsyncRequest", "AEGP_CheckinFrame", "AEGP_GetReceiptWorld", "AEGP_GetRenderedRegion",
      "AEGP_IsRenderedFrameSufficient", "AEGP_RenderNewItemSoundData", "AEGP_GetCurrentTimestamp",
      "AEGP_HasItemChangedSinceTimestamp", "AEGP_IsItemWorthwhileToRender", "AEGP_CheckinRenderedFrame",
      "AEGP_GetReceiptGuid"}},
}};
// The longest list is the dynamic stream suite's, with 17 names. A smaller value would leave the
// tail of a longer row as null pointers instead of recording functions.
constexpr std::size_t kMostSlots = 17;

// Guards wrong_calls, which WrongSlot appends to and the tests read through WrongCalls.
std::mutex wrong_calls_mutex;
std::vector<std::string> wrong_calls; // "<suite> <version>: <slot name>"

// What sits in every slot whose function the module does not call.
template <std::size_t Table, std::size_t Slot>
A_Err WrongSlot() {
  // Table and Slot are template arguments, so each instantiation records its own entry, for
  // example "<render suite> 8: AEGP_GetRenderedRegion".
  std::lock_guard lock(wrong_calls_mutex);
  const PublishedTable& table = kPublished[Table];
  wrong_calls.push_back(std::string(table.suite) + " " + std::to_string(table.version) + ": " + table.slots[Slot]);
  // The call also fails, so the module sees an error as well as the recorded name.
  return A_Err_GENERIC;
}

template <std::size_t Table, std::size_t... Slots>
std::vector<void*> WrongSlotRow(std::index_sequence<Slots...>) {
  // This expands to 17 distinct instantiations, one per slot index from 0 to 16.
  std::vector<void*> row{reinterpret_cast<void*>(&WrongSlot<Table, Slots>)...};
  // Shrinking the row drops the pointers past the table's length; for example, the math suite
  // keeps 5 of the 17.
  row.resize(kPublished[Table].slots.size());
  return row;
}

template <std::size_t... Tables>
std::array<std::vector<void*>, kPublished.size()> WrongSlotRows(std::index_sequence<Tables...>) {
  // Builds one row per entry of kPublished, in the same order, so rows[i] matches kPublished[i].
  return {WrongSlotRow<Tables>(std::make_index_sequence<kMostSlots>())...};
}

// The tables as laid out in published order, with the host's own functions in
// the slots that carry their names; the module is handed these in place of
// the host's tables while `laid_out` is on.
struct PublishedLayout {
  // Every slot starts as a recording function, and Serve overwrites only the slots named in SetUp.
  std::array<std::vector<void*>, kPublished.size()> rows = WrongSlotRows(std::make_index_sequence<kPublished.size()>());
  // While this is off, AcquireLaidOut hands out the host's own tables. The tests turn it on only
  // after set-up and any reference render.
  bool laid_out = false;

  template <typename Function>
  void Serve(std::size_t table, const char* slot, Function function) {
    // The slot index is the name's position in the published list; for example,
    // AEGP_GetReceiptWorld is slot 2 in table 2 and slot 5 in table 3.
    const auto& names = kPublished[table].slots;
    const auto at =
        std::find_if(names.begin(), names.end(), [&](const char* name) { return std::strcmp(name, slot) == 0; });
    // A name that is not in the list fails the test and returns from Serve, so no slot is written.
    ASSERT_NE(at, names.end()) << slot;
    rows[table][std::size_t(at - names.begin())] = reinterpret_cast<void*>(function);
  }
  // Returns the start of that row's pointer array, read by the module as if it were the suite
  // struct. It returns nullptr for any suite or version outside the four, so those tables are left
  // as the host gave them.
  const void* Find(const char* suite, A_long version) const {
    for (std::size_t i = 0; i < kPublished.size(); ++i) {
      if (std::strcmp(kPublished[i].suite, suite) == 0 && kPublished[i].version == version) return rows[i].data();
    }
    return nullptr;
  }
};

// The basic suite's callbacks are plain function pointers with no context argument, so they reach
// the fixture's layout through this global, which SetUp sets and TearDown clears.
PublishedLayout* active_layout = nullptr;

SPErr AcquireLaidOut(const char* name, A_long version, const void** suite) {
  // The acquisition always goes to the host first, so the host's accounting counts it and the
  // matching ReleaseLaidOut balances it.
  const SPErr err = minihost::CurrentHost().basic_suite()->AcquireSuite(name, version, suite);
  // The table is swapped only on success and for a non-null name, since Find compares names with
  // strcmp.
  if (err == A_Err_NONE && active_layout->laid_out && name != nullptr) {
    if (const void* row = active_layout->Find(name, version)) *suite = row;
  }
  return err;
}

SPErr ReleaseLaidOut(const char* name, A_long version) {
  // Released with the same name and version it was acquired under; the swap only changed which
  // table the module read.
  return minihost::CurrentHost().basic_suite()->ReleaseSuite(name, version);
}

A_long SameName(const char* a, const char* b) { return minihost::CurrentHost().basic_suite()->IsEqual(a, b); }

class PublishedSlotsTest : public ravelline_test::EffectHostTest {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(wrong_calls_mutex);
      // wrong_calls is a global, so entries left from an earlier test must be cleared here.
      wrong_calls.clear();
    }
    active_layout = &layout_;
    // The host's own tables supply the real function pointers that Serve places in the named
    // slots.
    const auto& math = host.SuiteTable<AEGP_MathSuite1>(kAEGPMathSuite, 1);
    const auto& dynamic = host.SuiteTable<AEGP_DynamicStreamSuite2>(kAEGPDynamicStreamSuite, 2);
    const auto& render3 = host.SuiteTable<AEGP_RenderSuite3>(kAEGPRenderSuite, 3);
    const auto& render8 = host.SuiteTable<AEGP_RenderSuite8>(kAEGPRenderSuite, 8);
    // Only these seven slots carry real functions; a call the module routes to any other slot is
    // recorded as a wrong call.
    layout_.Serve(0, "AEGP_MatrixDecompose4", math.AEGP_MatrixDecompose4);
    layout_.Serve(1, "AEGP_SetDynamicStreamFlag", dynamic.AEGP_SetDynamicStreamFlag);
    layout_.Serve(2, "AEGP_CheckinFrame", render3.AEGP_CheckinFrame);
    layout_.Serve(2, "AEGP_GetReceiptWorld", render3.AEGP_GetReceiptWorld);
    layout_.Serve(3, "AEGP_RenderAndCheckoutLayerFrame", render8.AEGP_RenderAndCheckoutLayerFrame);
    layout_.Serve(3, "AEGP_CheckinFrame", render8.AEGP_CheckinFrame);
    layout_.Serve(3, "AEGP_GetReceiptWorld", render8.AEGP_GetReceiptWorld);
    // Every command now gives the module basic_ instead of the host's basic suite, so all of its
    // acquisitions pass through AcquireLaidOut. The preparer is registered before the base SetUp
    // runs.
    host.in_data_preparers().push_back([this](minihost::Host&, PF_InData& in_data) { in_data.pica_basicP = &basic_; });

    minihost::Project& project = host.project();
    project.comp.width = 200;
    project.comp.height = 120;
    project.comp.motion_blur = true;
    project.layer().motion_blur = true;
    project.layer().text = "Slot";
    project.layer().font_size = 40;
    project.layer().fill_color = {200, 40, 10};
    // Position and scale change between times 0 and 1, so the layer's transform is not constant
    // over time.
    project.layer().position.keyframes = {{0.0, {40, 70, 0}}, {1.0, {150, 60, 0}}};
    project.layer().scale.keyframes = {{0.0, {80, 90, 100}}, {1.0, {120, 110, 100}}};
    EffectHostTest::SetUp();
  }
  void TearDown() override {
    // The base TearDown runs first, and active_layout is cleared afterwards, so the pointer does
    // not outlive this fixture's layout_.
    EffectHostTest::TearDown();
    active_layout = nullptr;
  }

  std::vector<std::string> WrongCalls() {
    // Returns a copy taken under the lock, so the caller compares a stable snapshot.
    std::lock_guard lock(wrong_calls_mutex);
    return wrong_calls;
  }

  PublishedLayout layout_;
  // Only acquire, release and name comparison are filled in; the remaining four entries stay null.
  SPBasicSuite basic_{&AcquireLaidOut, &ReleaseLaidOut, &SameName, nullptr, nullptr, nullptr, nullptr};
};

// Copies width × 4 bytes from each row and skips any padding up to rowbytes, so the comparison
// sees pixels only. For example, the comp's width of 200 gives 800 bytes per row.
std::vector<uint8_t> Bytes(const minihost::WorldBuffer& world) {
  const PF_EffectWorld view = world.View();
  std::vector<uint8_t> bytes;
  for (A_long y = 0; y < view.height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(view.data) + std::ptrdiff_t(y) * view.rowbytes;
    bytes.insert(bytes.end(), row, row + std::ptrdiff_t(view.width) * 4);
  }
  return bytes;
}

// The first render at frame 12 uses the host's own tables and serves as the reference. The same
// frame is then rendered through the published layout, and it must match byte for byte without
// touching any wrong slot.
TEST_F(PublishedSlotsTest, RenderDecomposesTheLayerMatrixThroughItsOwnSlot) {
  // With DELAY_FRAMES set to 3, the render does real work; the reference render must succeed
  // before the comparison means anything.
  host.project().effect().params.at(size_t(DELAY_FRAMES)).value.Set({3});
  const minihost::FrameResult own = minihost::RenderFrameAt(host, 12);
  ASSERT_EQ(own.err, PF_Err_NONE);

  layout_.laid_out = true;
  const minihost::FrameResult published = minihost::RenderFrameAt(host, 12);
  EXPECT_EQ(WrongCalls(), std::vector<std::string>{});
  ASSERT_EQ(published.err, PF_Err_NONE) << published.return_msg;
  EXPECT_EQ(Bytes(*published.layer_output), Bytes(*own.layer_output));
}

TEST_F(PublishedSlotsTest, UiUpdateHidesParametersThroughTheFlagSlot) {
  // These five parameters start visible, so the update must be what hides them again.
  for (ParamIndex index : {BOUNDS_LEFT, BOUNDS_TOP, BOUNDS_RIGHT, BOUNDS_BOTTOM, IS_INIT}) {
    host.project().effect().params.at(size_t(index)).hidden = false;
  }
  layout_.laid_out = true;
  const PF_Err err = host.UpdateParamsUI();
  EXPECT_EQ(WrongCalls(), std::vector<std::string>{});
  ASSERT_EQ(err, PF_Err_NONE);
  for (ParamIndex index : {BOUNDS_LEFT, BOUNDS_TOP, BOUNDS_RIGHT, BOUNDS_BOTTOM, IS_INIT}) {
    EXPECT_TRUE(host.project().effect().params.at(size_t(index)).hidden) << index;
  }
}

TEST_F(PublishedSlotsTest, DetectionReadsTheReceiptWorldAndChecksTheFrameIn) {
  // This colour differs from SetUp's {200, 40, 10}, so the detected value can only come from this
  // detection. The expected constant is 0 followed by the layer's red, green and blue.
  host.project().layer().fill_color = {10, 180, 220};
  layout_.laid_out = true;
  const PF_Err err = host.PressButton(DETECT_FILL_COLOR);
  EXPECT_EQ(WrongCalls(), std::vector<std::string>{});
  ASSERT_EQ(err, PF_Err_NONE);
  EXPECT_EQ(host.project().effect().params.at(size_t(FILL_COLOR)).value.constant,
            (std::vector<double>{0, 10, 180, 220}));
  // TearDown proves the receipt went back to the host.
}

} // namespace
