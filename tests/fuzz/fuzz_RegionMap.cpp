// fuzz-deps: model
// The region map is read from a settings file whose values become parts of sound paths.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/IniFile.h"
#include "model/SoundCfgBase.h"
#include "platform/DebugOutput.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  // In the third seed B5 5C can be one GBK character whose second byte equals a backslash,
  // followed by a real one.
  return {"01=01\\\r\n*=00\\\r\n", " 1234 = 12\\ \r\nno equals\r\n=x\\", "a=..\\b\r\nc=\xb5\x5c\\\n", ""};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetDebugOutputHook([](std::string_view) {});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& [key, value] : ParseRegionMap(text)) {
    if (key != TrimIni(key) || value != TrimIni(value)) std::abort();
    if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos) std::abort();
    if (!value.empty() && !IsPlainFolderText(value)) std::abort();
    // Only a leading parent step aborts here: "..\b" does, "..b" does not. The length test comes
    // first so that value[2] is read only when a third character exists.
    if (value.find("..") == 0 && (value.size() == 2 || value[2] == '\\' || value[2] == '/')) std::abort();
  }
  return 0;
}
