// The order of the host calls with which a render samples the layer and the
// effect's streams: per unit, the frame's composition time converted afresh
// when the unit shows the base time, the transform, the anchor point, the
// three stream values (OPACITY, BLUR, HUE_SHIFT) and then their disposal;
// under motion blur, per unit the anchor point before the transform, at the
// shutter-close time and then at the unit's time. When two calls fail, the
// order decides whose code the render returns.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/render_module_support.h"

namespace ravelline_e2e {
namespace {

const std::set<std::string> kSamplingCalls = {
    "AEGP_ConvertLayerToCompTime", "AEGP_GetLayerToWorldXform", "AEGP_MatrixDecompose4",     "AEGP_GetLayerStreamValue",
    "AEGP_GetNewStreamValue",      "AEGP_DisposeStreamValue",   "AEGP_GetNewEffectForEffect"};

using Calls = std::vector<std::string>;

void Append(Calls& calls, const Calls& more) { calls.insert(calls.end(), more.begin(), more.end()); }

const Calls kTransform = {"AEGP_GetLayerToWorldXform", "AEGP_MatrixDecompose4"};
const Calls kAnchor = {"AEGP_GetLayerStreamValue"};
const Calls kStreams = {"AEGP_GetNewStreamValue",  "AEGP_GetNewStreamValue",  "AEGP_GetNewStreamValue",
                        "AEGP_DisposeStreamValue", "AEGP_DisposeStreamValue", "AEGP_DisposeStreamValue"};

struct OrderCase {
  const char* name;
  std::vector<std::pair<PF_ParamIndex, double>> values;
  bool motion_blur;
  std::vector<bool> takes_base; // per unit, in sequence order
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

// What the render must call, filtered to the sampling calls.
Calls ExpectedCalls(const OrderCase& c) {
  Calls calls = {"AEGP_ConvertLayerToCompTime", "AEGP_ConvertLayerToCompTime", "AEGP_ConvertLayerToCompTime"};
  Append(calls, kTransform); // the reference sample
  Append(calls, kAnchor);
  calls.push_back("AEGP_GetNewEffectForEffect");
  for (const bool base : c.takes_base) {
    if (base) calls.push_back("AEGP_ConvertLayerToCompTime");
    Append(calls, kTransform);
    Append(calls, kAnchor);
    Append(calls, kStreams);
  }
  if (c.motion_blur) {
    for (size_t p = 0; p < c.takes_base.size(); ++p) {
      for (int time = 0; time < 2; ++time) { // shutter close, then the unit's time
        Append(calls, kAnchor);
        Append(calls, kTransform);
      }
    }
  }
  return calls;
}

class RenderCallOrderTest : public RenderModuleTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RenderCallOrderTest, UnitsAreSampledInTheHostsCallOrder) {
  const OrderCase& c = GetParam();
  for (const auto& [index, value] : c.values) ASSERT_EQ(host.SetParam(index, {value}), PF_Err_NONE);
  host.project().comp.motion_blur = c.motion_blur;
  host.project().layer().motion_blur = c.motion_blur;
  host.call_log().Clear();
  host.call_log().Enable(true);
  const minihost::FrameResult frame = Render();
  host.call_log().Enable(false);
  ASSERT_EQ(frame.err, PF_Err_NONE);

  Calls sampling;
  for (const std::string& call : host.call_log().Entries()) {
    if (kSamplingCalls.count(call) != 0) sampling.push_back(call);
  }
  EXPECT_EQ(sampling, ExpectedCalls(c));
  EXPECT_EQ(host.accounting().Summary(), "");
}

// "H I T": three units. Range 25-75 of three units is [0, 2): the first unit
// starts the range, the second is delayed, the third lies outside.
INSTANTIATE_TEST_SUITE_P(Setups, RenderCallOrderTest,
                         ::testing::Values(OrderCase{"WholeRange", {{kDelayFrames, 1}}, false, {true, false, false}},
                                           OrderCase{"PartRange",
                                                     {{kDelayFrames, 1}, {kRangeStart, 25}, {kRangeEnd, 75}},
                                                     false,
                                                     {true, false, true}},
                                           OrderCase{"MotionBlur", {{kDelayFrames, 2}}, true, {true, false, false}}),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ravelline_e2e
