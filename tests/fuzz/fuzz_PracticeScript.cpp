// fuzz-deps: practiceserver
// Any script file through the practice server's reader: every expectation read matches a
// client text made of itself, and nothing read is longer than the file allows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/FuzzSeeds.h"
#include "tools/practice-server/PracticeScript.h"

std::vector<std::string> FuzzSeeds() {
  return {"2026-12-19 03:04:05 Received:0000[sh_A]1{/#13/}2\r\n{/#13/}3\n",
          "2026-12-19 03:04:05 Received:001A0000[sh_B]x\nReceived:[sh_C]\n",
          "Send    : 0000[c_D]{name}\n{seat}\n#set seat=3\n#timeout 50\nSend    : 0000[c_E]*\r**\n",
          "#timeout x\njust words\nSend    : 0000no name\nSend    : 1111********\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> skipped;
  const TScript script = ParseScript(text, &skipped);
  for (const TScriptStep& step : script.Steps) {
    // A step's text comes from its lines; a received one may gain only the plain flag.
    if (step.Text.size() > size + 4 || step.LineNumber < 1) std::abort();
    if (step.What != TScriptStep::Kind::Expect) continue;
    if (step.Text.empty() || step.Text[0] != '[') std::abort();
    if (!MatchesExpectation(step.Text, "0000" + step.Text)) std::abort();
    const std::string expanded = ExpandPlaceholders(step.Text, {{"name", "bob"}, {"seat", "2"}, {"room", "7"}});
    MatchesExpectation(expanded, text);
  }
  return 0;
}
