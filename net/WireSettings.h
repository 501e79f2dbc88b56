#pragma once
// Loading the numbers of the wire format that must equal the server's (cipher constants,
// check-value words) from a small text: one "Name=Value" per line, values in decimal or
// with "0x" in hexadecimal, blank lines and lines starting with "#" or ";" ignored.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct TNumberSetting {
  std::string_view Key;  // matched without regard to ASCII case
  uint32_t* Value;
  uint32_t Max;
};

// All or nothing: on a malformed line, an unknown key or a value above its Max, nothing is
// stored and error says why. Keys that the text leaves out keep their values.
bool LoadNumberSettings(std::string_view text, std::span<const TNumberSetting> settings, std::string& error);
