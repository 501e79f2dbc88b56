#pragma once
// Seed corpus for a fuzz target: the target lists a few valid inputs; before libFuzzer
// reads its corpus folder, the folder named by KORVATH_FUZZ_SEEDS is created and filled.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

std::vector<std::string> FuzzSeeds();

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("KORVATH_FUZZ_SEEDS");
  if (dir == nullptr || *dir == '\0') return 0;
  std::filesystem::create_directories(dir);
  int n = 0;
  for (const std::string& seed : FuzzSeeds()) {
    std::ofstream out(std::filesystem::path(dir) / ("seed" + std::to_string(n++)), std::ios::binary);
    out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
  }
  return 0;
}
