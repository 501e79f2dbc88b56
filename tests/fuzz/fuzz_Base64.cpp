// fuzz-deps: foundation
// Base64 text arrives in shared replays pasted by players.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/Base64.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  return {"Zm9vYmFy", "Zm9v\r\nYmE=", "Zg==", " Zm9v \r\n", "Zg==Zm9v", "Zm9"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes;
  if (!Base64DecodeBuffer(data, size, bytes)) {
    if (!bytes.empty()) std::abort();
    return 0;
  }
  if (bytes.size() > size / 4 * 3) std::abort();
  // Whatever decoded must encode to a text that decodes to the same bytes.
  for (bool breaks : {false, true}) {
    std::string again;
    if (!Base64Decode(Base64Encode(bytes, breaks), again) || again != bytes) std::abort();
  }
  return 0;
}
