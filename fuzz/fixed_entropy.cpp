// A fuzz run from a fixed seed gives the same inputs and coverage on every
// run only if the targets behave the same for the same input. Addresses reach
// the coverage (iterators compared, tables keyed by handles, operands of
// comparisons taken as mutations), so the heap must be laid out alike on every
// run, and two libraries under the stand-in host's text layout draw on the
// machine's entropy in ways that move it:
// - fontconfig seeds the random levels of its cache's skip list from time():
//   each level is an allocation of its own size;
// - expat, which reads fontconfig's configuration, salts its hash tables with
//   arc4random_buf(): the salt decides the order in which it frees its
//   tables, and so where the next allocations land.
// The fuzz targets therefore answer time() with one fixed moment and
// arc4random_buf() with one fixed sequence of bytes. Nothing they run needs
// either for anything else: no secret is made here.
#include <cstddef>
#include <cstdint>

extern "C" long time(long* out) {
  constexpr long kFixedMoment = 1700000000; // 2023-11-14, any moment will do
  if (out != nullptr) *out = kFixedMoment;
  return kFixedMoment;
}

// splitmix64 from a fixed start: the same bytes, call after call, run after run.
extern "C" void arc4random_buf(void* out, std::size_t size) {
  static std::uint64_t state = 0x9e3779b97f4a7c15u;
  auto* bytes = static_cast<unsigned char*>(out);
  for (std::size_t i = 0; i < size; ++i) {
    if (i % 8 == 0) state += 0x9e3779b97f4a7c15u;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    z ^= z >> 31;
    bytes[i] = static_cast<unsigned char>(z >> (8 * (i % 8)));
  }
}
