#include "platform/Random.h"

#include <mutex>
#include <random>

int RandomInt(int n) {
  if (n <= 0) return 0;
  // Seeded once: seeding from the clock on every call would draw the same number for
  // every call within one clock step.
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard lock(mutex);
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}
