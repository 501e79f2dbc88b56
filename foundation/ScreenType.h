#pragma once
// The window modes by index; 7 is the empty name (no mode chosen).

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint8_t kScreenTypeNone = 7;

// The index of the first name equal to the trimmed text without regard to ASCII case;
// 7 when none is (a blank text is the empty name, 7 as well).
uint8_t StrToScreenType(std::string_view name);
// The name of an index; 7 and above give the empty name.
std::string ScreenTypeToStr(uint8_t index);
