// Every slot of a table the host serves holds a function: the services' own,
// or one that records the call as a violation naming the suite and the slot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "minihost/host.h"

namespace {

template <typename Table>
std::vector<void*> Slots(const Table& table) {
  std::vector<void*> slots(sizeof(Table) / sizeof(void*));
  std::memcpy(slots.data(), &table, sizeof(Table));
  return slots;
}

TEST(UnservedSlotsTest, ACallThroughAnUnservedSlotIsAViolationNamingSuiteAndSlot) {
  minihost::Host host;
  minihost::HostScope scope(host);
  const auto& math = host.SuiteTable<AEGP_MathSuite1>(kAEGPMathSuite, 1);
  const auto unserved = reinterpret_cast<A_Err (*)()>(math.AEGP_Matrix3ToMatrix4);
  EXPECT_EQ(unserved(), minihost::kUnservedSlotError);
  EXPECT_EQ(host.accounting().violations(),
            std::vector<std::string>{"call through slot 2 of suite AEGP Math Suite 1, which the host does not serve"});

  // The served slot still reaches its service.
  A_Matrix4 identity{};
  for (int i = 0; i < 4; ++i) identity.mat[i][i] = 1;
  A_FloatPoint3 position{}, scale{}, shear{}, rotation{};
  EXPECT_EQ(math.AEGP_MatrixDecompose4(&identity, &position, &scale, &shear, &rotation), A_Err_NONE);
  EXPECT_EQ(scale.x, 1.0);
  EXPECT_EQ(host.accounting().violations().size(), 1u);
}

TEST(UnservedSlotsTest, NoSlotOfAServedTableIsNull) {
  minihost::Host host;
  const auto layer = Slots(host.SuiteTable<AEGP_LayerSuite14>(kAEGPLayerSuite, 14));
  const auto comp = Slots(host.SuiteTable<AEGP_CompSuite21>(kAEGPCompSuite, kAEGPCompSuiteVersion21));
  const auto render = Slots(host.SuiteTable<AEGP_RenderSuite3>(kAEGPRenderSuite, 3));
  for (const auto* slots : {&layer, &comp, &render}) {
    for (size_t i = 0; i < slots->size(); ++i) EXPECT_NE((*slots)[i], nullptr) << "slot " << i;
  }
}

} // namespace
