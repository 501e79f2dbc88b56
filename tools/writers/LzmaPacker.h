#pragma once
// LZMA blocks for the resource kit and tests: properties byte, 32-bit dictionary size, raw stream.

#include <cstdint>
#include <string>
#include <string_view>

struct TLzmaPackOptions {
  bool EndMarker = true;     // with the end-of-payload marker, or ended by the known size alone
  uint32_t Dictionary = 1u << 16;
  uint32_t Lc = 3, Lp = 0, Pb = 2;
};

std::string PackLzma(std::string_view data, const TLzmaPackOptions& options = {});
