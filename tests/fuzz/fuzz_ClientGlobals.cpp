// fuzz-deps: model
// The caption list is read from a clipboard any program may have written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/Errors.h"
#include "model/ClientGlobals.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/support/MemoryClipboard.h"

std::vector<std::string> FuzzSeeds() {
  return {std::string("\x10\x27\0\0", 4) + "PXN_Clipbrd=1000\r\nGameA=3\r\nKorvath=2",
          std::string("\0\0\0\0", 4) + "PXN_Clipbrd=-9223372036854775808\nA=1\rB=2\r\n",
          std::string("\xFF\xFF\xFF\xFF", 4) + "PXN_Clipbrd=4294967295\r\n\xE5\x8D\x87=12\r\n=\r\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t now;
  std::memcpy(&now, data, 4);
  TMemoryClipboard clipboard;
  clipboard.text = std::string(reinterpret_cast<const char*>(data) + 4, size - 4);
  std::string caption;
  try {
    BuildInstanceCaption(7, caption, now);
  } catch (const EConvertError&) {
    return 0;
  }
  // Whatever was there, the list written back starts with its own line and this game's count.
  if (!clipboard.text || clipboard.text->rfind("PXN_Clipbrd=", 0) != 0 ||
      clipboard.text->find("\r\nKorvath=7") == std::string::npos) {
    std::abort();
  }
  return 0;
}
