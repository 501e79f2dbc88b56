/*
 * Turns a window mode's name into its index and back through one table, where a name's place is
 * its index, so the order must stay.
 */
#include "foundation/ScreenType.h"

#include <array>

#include "platform/TextCodec.h"

namespace {

constexpr std::array<std::string_view, 8> kNames = {"FullScreen", "Window",      "800x600",       "1024x768",
                                                    "BigWindow",  "SmallWindow", "AccountManage", ""};

// The cast keeps GBK bytes of 0x80 and above, negative in a signed char, from counting as blanks.
std::string_view trim(std::string_view s) {
  while (!s.empty() && static_cast<uint8_t>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<uint8_t>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

}  // namespace

uint8_t StrToScreenType(std::string_view name) {
  name = trim(name);
  for (size_t i = 0; i < kNames.size(); ++i)
    if (GbkEqualsNoCase(name, kNames[i])) return static_cast<uint8_t>(i);
  return kScreenTypeNone;
}

std::string ScreenTypeToStr(uint8_t index) { return index < kNames.size() ? std::string(kNames[index]) : std::string(); }
