// An 8 bpc world that the stand-in host allocates (its rows are padded), given
// back when the test is done with it.
#pragma once

#include <gtest/gtest.h>

#include "minihost/host.h"
#include "pluginapi.h"

namespace ravelline_test {

class HostWorld {
 public:
  HostWorld(minihost::Host& host, A_long width, A_long height)
      : suite_(host.SuiteTable<AEGP_WorldSuite3>(kAEGPWorldSuite, kAEGPWorldSuiteVersion3)) {
    EXPECT_EQ(suite_.AEGP_New(0, AEGP_WorldType_8, width, height, &handle_), A_Err_NONE);
    EXPECT_EQ(suite_.AEGP_FillOutPFEffectWorld(handle_, &world), A_Err_NONE);
    EXPECT_GT(world.rowbytes, 4 * width) << "the host pads its rows";
  }
  ~HostWorld() {
    if (handle_ != nullptr) suite_.AEGP_Dispose(handle_);
  }
  HostWorld(const HostWorld&) = delete;
  HostWorld& operator=(const HostWorld&) = delete;

  PF_Pixel& Pixel(A_long x, A_long y) {
    return reinterpret_cast<PF_Pixel*>(reinterpret_cast<char*>(world.data) + y * world.rowbytes)[x];
  }
  void Fill(const PF_Pixel& pixel) {
    for (A_long y = 0; y < world.height; ++y) {
      for (A_long x = 0; x < world.width; ++x) Pixel(x, y) = pixel;
    }
  }

  PF_EffectWorld world{};

 private:
  AEGP_WorldSuite3& suite_;
  AEGP_WorldH handle_ = nullptr;
};

} // namespace ravelline_test
