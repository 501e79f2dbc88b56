// fuzz-deps: foundation
// Hex text arrives in stored passwords and share texts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/MyCrypt.h"
#include "platform/TextCodec.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() { return {"00ABFF", "00abff", "ABC", "zz-1", ""}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string bytes;
  const bool proper = HexToStr(text, bytes);
  if (bytes.size() != size / 2) std::abort();
  if (proper && StrToHex(bytes) != GbkUpperAscii(text)) std::abort();
  // A buffer one byte short must be refused untouched; an exact one filled.
  if (size >= 2) {
    std::string shortRoom(size / 2 - 1, '\0');
    if (HexToBytes(reinterpret_cast<uint8_t*>(shortRoom.data()), shortRoom.size(), text)) std::abort();
  }
  std::string room(size / 2, '\0');
  if (HexToBytes(reinterpret_cast<uint8_t*>(room.data()), room.size(), text) != proper) std::abort();
  if (room != bytes) std::abort();
  return 0;
}
