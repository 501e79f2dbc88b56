// fuzz-deps: net
// Enciphered texts come from the server; deciphering any bytes must be safe and invertible.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/PacketCipher.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  return {std::string(16, '\0') + "[sh_Logon]1\r2", std::string(16, '\x7F') + "x", std::string(20, '\xFF')};
}

// The first 16 bytes are the state, the rest the enciphered text; the settings rotate and
// shift by the amounts the next bytes give, so odd constants are covered too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  TCipherState start;
  std::memcpy(start.data(), data, 16);
  TCipherSettings k;
  if (size >= 19) {
    k.R0 = data[16] % 32;
    k.R3 = data[17] % 32;
    k.S = data[18] % 32;
  }
  std::vector<uint8_t> text(data + 16, data + size), plain(text.size()), again(text.size());
  TCipherState receiver = start, sender = start;
  DecipherBuffer(text.data(), plain.data(), text.size(), receiver, k);
  EncipherBuffer(plain.data(), again.data(), plain.size(), sender, k);
  if (again != text || sender != receiver) std::abort();
  std::string list(reinterpret_cast<const char*>(data + 16), size - 16);
  try {
    CipherKeyFromList(list);
  } catch (const EConvertError&) {
  }
  CipherKeyFromString(list, k);
  return 0;
}
