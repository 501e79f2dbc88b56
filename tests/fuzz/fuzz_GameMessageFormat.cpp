// fuzz-deps: net
// Every received text goes through the parse, whatever the server sent.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/GameMessageFormat.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  return {"00150000[sh_UI]a\rb\rc", "0000[s_Delay]", "0000[sh_UI]\r\r", "0000]x[", "1111\x81[\xFE]\r;;"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TParsedGameMessage m = ParseGameMessage(text);
  size_t total = m.Name.size();
  for (const std::string& f : m.Fields) {
    total += f.size();
    SplitSubFields(f);
  }
  // Name and fields are pieces of the text: never more bytes than it holds.
  if (total > size) std::abort();
  if (!m.Name.empty() && (m.Name.front() != '[' || m.Name.back() != ']')) std::abort();
  if (!m.Name.empty()) {
    TParsedGameMessage again = ParseGameMessage(BuildGameMessage(m.Name, m.Fields));
    if (again.Name != m.Name) std::abort();
  }
  return 0;
}
