/*
 * Converts text between GBK and UTF-16, overwriting the caller's output string.
 */
#include "graphics/stringUtil.h"

#include "platform/TextCodec.h"

void AnsiToWide(std::string_view text, std::u16string& wide) { wide = GbkToUtf16(text); }

void WideToAnsi(std::u16string_view wide, std::string& text) { text = Utf16ToGbk(wide); }
