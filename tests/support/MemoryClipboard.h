#pragma once
// A clipboard that lives in the test: what the client writes stays in text (UTF-8), and a
// test puts there what another program would have left.

#include <optional>
#include <string>

#include "platform/Clipboard.h"

class TMemoryClipboard final : public IClipboardBackend {
 public:
  TMemoryClipboard() { SetClipboardBackend(this); }
  ~TMemoryClipboard() { SetClipboardBackend(nullptr); }
  TMemoryClipboard(const TMemoryClipboard&) = delete;
  TMemoryClipboard& operator=(const TMemoryClipboard&) = delete;

  std::optional<std::string> GetText() override { return text; }
  bool SetText(const std::string& utf8) override {
    text = utf8;
    return true;
  }

  std::optional<std::string> text;
};
