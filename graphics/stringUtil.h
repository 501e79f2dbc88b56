#pragma once
// Conversion between the client's ANSI text and UTF-16 through the text code page. The
// code page is GBK (936) here: a character it cannot hold becomes "?".

#include <string>
#include <string_view>

inline constexpr int TextCodePage = 936;

void AnsiToWide(std::string_view text, std::u16string& wide);
void WideToAnsi(std::u16string_view wide, std::string& text);
