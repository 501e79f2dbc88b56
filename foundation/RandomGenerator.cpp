#include "foundation/RandomGenerator.h"

int32_t TRandomGenerator::Random(int32_t n) {
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int32_t>(0, n - 1)(engine_);
}

double TRandomGenerator::RandomReal() {
  // 53 random bits: never 1.0, which a real distribution may round to.
  const uint64_t bits = (uint64_t{engine_()} << 32 | engine_()) >> 11;
  return static_cast<double>(bits) * 0x1.0p-53;
}

TRandomGenerator& DefaultRandomGenerator() {
  static TRandomGenerator generator{std::random_device{}()};
  return generator;
}
