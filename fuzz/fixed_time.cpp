// A fuzz run from a fixed seed gives the same inputs and coverage on every
// run only if the targets behave the same for the same input. fontconfig
// seeds the random levels of its cache's skip list from time(): each level is
// an allocation of its own size, which moves every later allocation, and
// addresses reach the coverage (iterators compared, tables keyed by handles,
// operands of comparisons taken as mutations). The fuzz targets therefore
// answer time() with one fixed moment; nothing they run reads the clock
// through it otherwise.
extern "C" long time(long* out) {
  constexpr long kFixedMoment = 1700000000; // 2023-11-14, any moment will do
  if (out != nullptr) *out = kFixedMoment;
  return kFixedMoment;
}
