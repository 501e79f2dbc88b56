#pragma once
// The random numbers of visual effects (twinkles, particles), behind one small class so
// tests and replays can hand in a seeded or scripted generator.

#include <cstdint>
#include <random>

class TRandomGenerator {
 public:
  explicit TRandomGenerator(uint32_t seed) : engine_(seed) {}
  virtual ~TRandomGenerator() = default;

  // Uniform in 0..n-1; 0 when n is not positive.
  virtual int32_t Random(int32_t n);
  // Uniform in [0, 1).
  virtual double RandomReal();

 private:
  std::mt19937 engine_;
};

// The generator effects use unless they are given another: seeded once per process.
TRandomGenerator& DefaultRandomGenerator();
