#pragma once
// The clipboard's text, shared with other programs (the last writer wins). Text inside is
// GBK; the clipboard itself holds UTF-8. SDL's clipboard needs the video subsystem, which
// the window code starts; until then reading finds no text and writing fails (logged).
// GUI thread only.

#include <optional>
#include <string>
#include <string_view>

// Where the text goes; UTF-8 on both sides.
class IClipboardBackend {
 public:
  // nullopt when the clipboard holds no text.
  virtual std::optional<std::string> GetText() = 0;
  virtual bool SetText(const std::string& utf8) = 0;

 protected:
  ~IClipboardBackend() = default;
};

// Tests put their own backend in place of SDL's (borrowed); nullptr puts SDL's back.
void SetClipboardBackend(IClipboardBackend* backend);

// GBK; nullopt when the clipboard holds no text (empty text counts as none).
std::optional<std::string> GetClipboardText();
// False when the clipboard could not be written.
bool SetClipboardText(std::string_view gbk);
