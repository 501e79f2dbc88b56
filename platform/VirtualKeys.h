#pragma once
// The Windows virtual-key numbers the client's controls answer (what VirtualKeyOfSdlKey
// gives for SDL's keys); letters are their upper-case ASCII codes.

#include <cstdint>

inline constexpr uint16_t kVkBack = 8;
inline constexpr uint16_t kVkTab = 9;
inline constexpr uint16_t kVkReturn = 13;
inline constexpr uint16_t kVkEscape = 27;
inline constexpr uint16_t kVkSpace = 32;
inline constexpr uint16_t kVkPageUp = 33;
inline constexpr uint16_t kVkPageDown = 34;
inline constexpr uint16_t kVkEnd = 35;
inline constexpr uint16_t kVkHome = 36;
inline constexpr uint16_t kVkLeft = 37;
inline constexpr uint16_t kVkUp = 38;
inline constexpr uint16_t kVkRight = 39;
inline constexpr uint16_t kVkDown = 40;
inline constexpr uint16_t kVkDelete = 46;

// The key of a letter, in either case.
constexpr bool IsLetterKey(uint16_t key, char upper) { return key == upper || key == upper + ('a' - 'A'); }
