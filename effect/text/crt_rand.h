// The pseudo-random sequence of the Windows C runtime's rand() after
// srand(seed), as an object of our own: the same orders on every platform, and
// no process-wide generator state.
#pragma once

#include <cstdint>

namespace ravelline {

class CrtRand {
 public:
  explicit CrtRand(uint32_t seed) : state_(seed) {}

  // The next value, 0 to 32767: the state steps as state * 214013 + 2531011
  // modulo 2^32 and bits 16 to 30 of the new state are returned.
  int32_t Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7fffu);
  }

 private:
  uint32_t state_;
};

} // namespace ravelline
