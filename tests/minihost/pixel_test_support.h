// Shared pieces of the pixel service tests: a host whose thread is current,
// the pixel suites it serves, an AEGP world owned for one test, and a check
// after every test that no world is left outstanding.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "minihost/host.h"
#include "pluginapi.h"

namespace pixel_test {

inline PF_Pixel8& At(const PF_EffectWorld& world, A_long x, A_long y) {
  return reinterpret_cast<PF_Pixel8*>(reinterpret_cast<std::uint8_t*>(world.data) +
                                      std::ptrdiff_t(y) * world.rowbytes)[x];
}

// Straight-alpha pixel in memory order alpha, red, green, blue.
inline PF_Pixel8 Argb(int a, int r, int g, int b) {
  return PF_Pixel8{A_u_char(a), A_u_char(r), A_u_char(g), A_u_char(b)};
}

inline bool Same(const PF_Pixel8& a, const PF_Pixel8& b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline PF_FloatMatrix Translation(double tx, double ty) { return PF_FloatMatrix{{{1, 0, 0}, {0, 1, 0}, {tx, ty, 1}}}; }

// "(alpha, red, green, blue)".
inline std::string Show(const PF_Pixel8& p) {
  return "(" + std::to_string(p.alpha) + ", " + std::to_string(p.red) + ", " + std::to_string(p.green) + ", " +
         std::to_string(p.blue) + ")";
}

class PixelHostTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(host.accounting().Outstanding("world"), 0);
    EXPECT_EQ(host.accounting().Outstanding("pf_world"), 0);
    EXPECT_EQ(host.SuitesOutstanding(), 0);
  }

  PF_WorldSuite2& PfWorlds() { return host.SuiteTable<PF_WorldSuite2>(kPFWorldSuite, kPFWorldSuiteVersion2); }
  AEGP_WorldSuite3& Worlds() { return host.SuiteTable<AEGP_WorldSuite3>(kAEGPWorldSuite, kAEGPWorldSuiteVersion3); }
  PF_Iterate8Suite1& Iterate8() {
    return host.SuiteTable<PF_Iterate8Suite1>(kPFIterate8Suite, kPFIterate8SuiteVersion1);
  }
  AEGP_IterateSuite1& Iterate() {
    return host.SuiteTable<AEGP_IterateSuite1>(kAEGPIterateSuite, kAEGPIterateSuiteVersion1);
  }
  PF_WorldTransformSuite1& Transform() {
    return host.SuiteTable<PF_WorldTransformSuite1>(kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1);
  }
  PF_ColorParamSuite1& ColorParams() {
    return host.SuiteTable<PF_ColorParamSuite1>(kPFColorParamSuite, kPFColorParamSuiteVersion1);
  }

  minihost::Host host;
  minihost::HostScope scope{host};
};

// An 8-bit AEGP world for the length of a test, seen as a PF_EffectWorld.
class TestWorld {
 public:
  TestWorld(AEGP_WorldSuite3& suite, A_long width, A_long height) : suite_(suite) {
    EXPECT_EQ(suite_.AEGP_New(0, AEGP_WorldType_8, width, height, &handle_), A_Err_NONE);
    EXPECT_EQ(suite_.AEGP_FillOutPFEffectWorld(handle_, &world_), A_Err_NONE);
  }
  ~TestWorld() {
    if (handle_ != nullptr) {
      EXPECT_EQ(suite_.AEGP_Dispose(handle_), A_Err_NONE);
    }
  }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  AEGP_WorldH handle() const { return handle_; }
  PF_EffectWorld& world() { return world_; }
  PF_Pixel8& at(A_long x, A_long y) { return At(world_, x, y); }
  void FillWith(PF_Pixel8 pixel) {
    for (A_long y = 0; y < world_.height; ++y) {
      for (A_long x = 0; x < world_.width; ++x) at(x, y) = pixel;
    }
  }

 private:
  AEGP_WorldSuite3& suite_;
  AEGP_WorldH handle_ = nullptr;
  PF_EffectWorld world_{};
};

} // namespace pixel_test
