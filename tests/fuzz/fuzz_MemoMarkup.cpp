// fuzz-deps: widgets
// Memo markup carries chat, notices and server texts. Any markup parses and lays out, and
// any text through the literal path comes back as exactly that text, opening nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/TextCodec.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "widgets/MemoSprite.h"

std::vector<std::string> FuzzSeeds() {
  return {"hello",
          "{\\\\style=\\b\\i\\c0}hello{//}",
          "{\\\\icon=333}{\\\\anchor=label;target}333{\\\\style=\\b}hello{//}{//}{//}",
          "{\\\\playername=bob}bob{//} says {\\\\style=\\c$0000FF}hi",
          "\x81\x7B\\\\anchor=x}\x1B{",
          "{\\\\style=\\c$XYZ}{{{}}}{//}{//}{\\\\"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  VDocument doc;
  doc.SetIcons(nullptr);
  doc.SetCellHeight(12);
  doc.SetCellWidth(size > 0 ? 1 + data[0] % 16 : 7);
  doc.SetLayoutWidth(size > 1 ? 1 + data[1] % 200 : 150);
  doc.AddParagraph(text);
  if (doc.GetLineCount() < 1) std::abort();

  std::string shown;
  for (const auto& run : VParseText::Parse(MemoLiteral(text), *doc.DefaultAttribute)) {
    if (!run->Attribute->GetAnchor().empty() || !run->Attribute->GetPlayerName().empty() ||
        run->Attribute->GetKind() != VTextAttribute::kText ||
        run->Attribute->GetFont().GetColor() != doc.DefaultAttribute->GetFont().GetColor())
      std::abort();
    shown += run->Text;
  }
  std::string expected = text;
  if (!expected.empty() && GbkCharLength(expected, expected.size() - 1) == 1 &&
      IsGbkLeadByte(static_cast<uint8_t>(expected.back()))) {
    // Only a lone lead byte at the very end: is it really alone?
    size_t i = 0;
    while (i < expected.size() && i + GbkCharLength(expected, i) < expected.size()) i += GbkCharLength(expected, i);
    if (i == expected.size() - 1) expected.back() = '?';
  }
  if (shown != expected) std::abort();
  return 0;
}
