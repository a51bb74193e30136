// transform_world with a placement that is finite and invertible but whose
// inverse carries source coordinates past the largest double: nothing can be
// sampled there, so nothing is drawn, and no coordinate that is not a number
// becomes a pixel index. (The float-to-integer check of the fuzz build's
// sanitizer catches the latter; here the result shows the former.)
#include <gtest/gtest.h>

#include <vector>

#include "pixel_test_support.h"

namespace {

using pixel_test::Argb;
using pixel_test::PixelHostTest;
using pixel_test::TestWorld;

TEST_F(PixelHostTest, PlacementWhoseInverseOverflowsDrawsNothing) {
  TestWorld src(Worlds(), 8, 8);
  TestWorld dst(Worlds(), 16, 16);
  src.FillWith(Argb(255, 255, 0, 0));
  // Source row y lands near x = y * 1e303: the inverse's x step down a column
  // and its x offset are infinities of opposite sign.
  const PF_FloatMatrix shear{{{1, 0, 0}, {1e303, 1e-6, 0}, {0, 1, 1}}};
  const PF_CompositeMode in_front{PF_Xfer_IN_FRONT, 0, 255, false, 0};
  for (const PF_Boolean src2dst : {PF_Boolean(true), PF_Boolean(false)}) {
    EXPECT_EQ(host.utils().transform_world(host.effect_ref(), PF_Quality_HI, PF_MF_Alpha_STRAIGHT, PF_Field_FRAME,
                                           &src.world(), &in_front, nullptr, &shear, 1, src2dst, nullptr, &dst.world()),
              PF_Err_NONE);
  }
  long touched = 0;
  for (A_long y = 0; y < 16; ++y) {
    for (A_long x = 0; x < 16; ++x) touched += dst.at(x, y).alpha != 0;
  }
  EXPECT_EQ(touched, 0);
}

} // namespace
