/*
 * Moves text between GBK callers and a replaceable backend that deals in UTF-8; SDL's backend is
 * the one in use from the start.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"

namespace {

class SdlClipboard final : public IClipboardBackend {
 public:
  std::optional<std::string> GetText() override {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    // SDL hands over a buffer the caller must free, so the text is copied before that.
    std::string result(text);
    SDL_free(text);
    return result;
  }

  bool SetText(const std::string& utf8) override {
    if (SDL_SetClipboardText(utf8.c_str()) == 0) return true;
    DebugOutput(std::string("Clipboard not written: ") + SDL_GetError());
    return false;
  }
};

SdlClipboard sdlClipboard;
IClipboardBackend* currentBackend = &sdlClipboard;

}  // namespace

void SetClipboardBackend(IClipboardBackend* backend) {
  currentBackend = backend != nullptr ? backend : &sdlClipboard;
}

std::optional<std::string> GetClipboardText() {
  std::optional<std::string> utf8 = currentBackend->GetText();
  // Checked before the conversion, so an empty string from any backend reads as no text.
  if (!utf8 || utf8->empty()) return std::nullopt;
  return Utf8ToGbk(*utf8);
}

bool SetClipboardText(std::string_view gbk) { return currentBackend->SetText(GbkToUtf8(gbk)); }
