/*
 * Checks CrtRand against a fixed table of the first ten values after seed 1. It also checks that a
 * thousand draws from several seeds, including 0 and the largest, stay in 0 to 32767, and that
 * each generator keeps its own state.
 */
#include "text/crt_rand.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravelline_test {
namespace {

using ravelline::CrtRand;

std::vector<int> FirstValues(uint32_t seed, int count) {
  CrtRand rand(seed);
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(rand.Next());
  return values;
}

TEST(CrtRand, YieldsTheWindowsRuntimeSequenceAfterSeedOne) {
  EXPECT_EQ(FirstValues(1, 10), (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}));
}

TEST(CrtRand, StaysWithinFifteenBitsAcrossTheStateWrap) {
  for (uint32_t seed : {0u, 1u, 10000u, 0x7fffffffu, 0xffffffffu}) {
    for (int value : FirstValues(seed, 1000)) {
      ASSERT_GE(value, 0);
      ASSERT_LE(value, 32767);
    }
  }
}

TEST(CrtRand, GeneratorsShareNoState) {
  CrtRand first(1);
  CrtRand second(1);
  CrtRand other(2);
  // Draws from another generator in between must not change first's sequence, and a fresh
  // generator with the same seed still starts at the table's first value.
  std::vector<int> interleaved;
  for (int i = 0; i < 5; ++i) {
    interleaved.push_back(first.Next());
    other.Next();
  }
  EXPECT_EQ(interleaved, FirstValues(1, 5));
  EXPECT_EQ(second.Next(), 41);
  EXPECT_NE(FirstValues(1, 5), FirstValues(2, 5));
}

} // namespace
} // namespace ravelline_test
